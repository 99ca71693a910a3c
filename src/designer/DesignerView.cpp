// DesignerView: the designer's 3D view: the camera that orbits a focal point as the
// simulator's table view does, the ground grid, the model drawn from the simulator's model
// table, an HO car of the library beside it for scale, the selected parts outlined, and
// picking a part by casting the pointer's ray against every part's triangles. The light is the
// simulator's (the same values and the same place in the frame). Called by DesignerWindow.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DesignShapes.h"
#include "DesignerState.h"
#include "MainModules.h"
#include "ModelMngr.h"
#include "VertexMngr.h"

constexpr double DESIGNER_FIELD_ANGLE = 45.0;  // vertical, degrees
constexpr double DESIGNER_D2R = M_PI / 180.0;

// The box the view frames and the grid covers: the model's and the scale figure's.
static void DesignerViewBox(const DesignerState* s, double lo[3], double hi[3]) {
  for (int k = 0; k < 3; k++) {
    lo[k] = s->haveModel ? s->model.boxMin[k] : 0.0;
    hi[k] = s->haveModel ? s->model.boxMax[k] : 0.0;
  }
  lo[2] = std::min(lo[2], 0.0);
  if (s->carEntryCnt > 0) {
    // The car stands behind the model (towards +y), its left end at the model's.
    const double carDepth = s->carMax[1] - s->carMin[1];
    hi[1] += carDepth + 20.0;
    hi[0] = std::max(hi[0], lo[0] + (s->carMax[0] - s->carMin[0]));
    hi[2] = std::max(hi[2], static_cast<double>(s->carMax[2] - s->carMin[2]));
  }
}

static void DesignerViewCameraPoint(const DesignerCamera& c, double eye[3]) {
  const double h = c.hAng * DESIGNER_D2R, v = c.vAng * DESIGNER_D2R;
  eye[0] = c.focal[0] + c.dist * std::cos(h) * std::cos(v);
  eye[1] = c.focal[1] + c.dist * std::sin(h) * std::cos(v);
  eye[2] = c.focal[2] + c.dist * std::sin(v);
}

void DesignerViewSetup(DesignerState* s) {
  glViewport(s->viewX, s->viewY, s->viewW, s->viewH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double aspect = s->viewH > 0 ? static_cast<double>(s->viewW) / s->viewH : 1.0;
  const double dist = s->camera.dist;
  gluPerspective(DESIGNER_FIELD_ANGLE, aspect, std::max(0.05, dist * 0.01), dist * 20.0 + 5000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  double eye[3];
  DesignerViewCameraPoint(s->camera, eye);
  gluLookAt(eye[0], eye[1], eye[2], s->camera.focal[0], s->camera.focal[1], s->camera.focal[2], 0.0,
            0.0, 1.0);
}

void DesignerViewFrame(DesignerState* s) {
  double lo[3], hi[3];
  DesignerViewBox(s, lo, hi);
  double r = 0.0;
  for (int k = 0; k < 3; k++) {
    s->camera.focal[k] = 0.5 * (lo[k] + hi[k]);
    r += (hi[k] - lo[k]) * (hi[k] - lo[k]);
  }
  r = std::max(0.5 * std::sqrt(r), 10.0);
  const double aspect = s->viewH > 0 ? static_cast<double>(s->viewW) / s->viewH : 1.0;
  const double half = 0.5 * DESIGNER_FIELD_ANGLE * DESIGNER_D2R;
  const double fit = std::min(half, std::atan(std::tan(half) * aspect));
  s->camera.dist = 1.05 * r / std::sin(fit);
}

void DesignerViewOrbit(DesignerState* s, int dx, int dy) {
  s->camera.hAng -= 0.3 * dx;
  s->camera.vAng = std::clamp(s->camera.vAng + 0.3 * dy, -89.0, 89.0);
}

void DesignerViewPan(DesignerState* s, int dx, int dy) {
  // One pixel moves the focal point by what a pixel spans at its distance.
  const double unit =
      2.0 * s->camera.dist * std::tan(0.5 * DESIGNER_FIELD_ANGLE * DESIGNER_D2R) / s->viewH;
  const double h = s->camera.hAng * DESIGNER_D2R, v = s->camera.vAng * DESIGNER_D2R;
  const double right[3] = {-std::sin(h), std::cos(h), 0.0};
  const double up[3] = {-std::cos(h) * std::sin(v), -std::sin(h) * std::sin(v), std::cos(v)};
  for (int k = 0; k < 3; k++) s->camera.focal[k] += unit * (-dx * right[k] + dy * up[k]);
}

void DesignerViewZoom(DesignerState* s, int steps) {
  s->camera.dist *= std::pow(steps > 0 ? 0.85 : 1.0 / 0.85, std::abs(steps));
  s->camera.dist = std::clamp(s->camera.dist, 1.0, 100000.0);
}

// Appends the part's triangles in design coordinates, nine numbers each.
static void DesignerViewPartTriangles(const DesignPart& part, std::vector<float>* out) {
  std::vector<DesignSurface> surfaces;
  std::string error;
  if (!DesignShapeBuild(part, &surfaces, &error)) return;
  std::vector<DesignVertex> tri;
  DesignSurfacesTriangles(surfaces, &tri);
  const double* m = part.matrix;
  for (const DesignVertex& v : tri) {
    const double x = v.p[0], y = v.p[1], z = v.p[2];
    out->push_back(static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]));
    out->push_back(static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]));
    out->push_back(static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]));
  }
}

// The selected node's parts (a group's: all it holds), made once per selection and model.
static void DesignerViewOutlineUpdate(DesignerState* s) {
  if (s->outlineFor == s->selected) return;
  s->outlineFor = s->selected;
  s->outline.clear();
  const int sel = s->selected;
  if (!s->haveModel || sel < 0 || sel >= static_cast<int>(s->design.nodes.size())) return;
  const int end = DesignSubtreeEnd(s->design, sel);
  for (const DesignPart& part : s->model.evaluated.parts) {
    if (part.node >= sel && part.node < end) DesignerViewPartTriangles(part, &s->outline);
  }
}

static void DesignerViewGrid(const DesignerState* s) {
  double lo[3], hi[3];
  DesignerViewBox(s, lo, hi);
  const double size = std::max({hi[0] - lo[0], hi[1] - lo[1], 100.0});
  const double step = size > 2000.0 ? 100.0 : 10.0;
  const double half = std::ceil(0.75 * size / (5.0 * step) + 1.0) * 5.0 * step;
  const double cx = std::round(0.5 * (lo[0] + hi[0]) / (5.0 * step)) * 5.0 * step;
  const double cy = std::round(0.5 * (lo[1] + hi[1]) / (5.0 * step)) * 5.0 * step;
  const int lines = static_cast<int>(std::lround(2.0 * half / step));
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  for (int i = 0; i <= lines; i++) {
    const double d = -half + i * step;
    const int major = i % 5 == 0;
    const float c = major ? 0.52f : 0.4f;
    glColor3f(c, c, c);
    glVertex3d(cx + d, cy - half, 0.0);
    glVertex3d(cx + d, cy + half, 0.0);
    glVertex3d(cx - half, cy + d, 0.0);
    glVertex3d(cx + half, cy + d, 0.0);
  }
  glEnd();
  glEnable(GL_LIGHTING);
}

static void DesignerViewCar(const DesignerState* s) {
  if (s->carEntryCnt <= 0) return;
  const double lo0 = s->haveModel ? s->model.boxMin[0] : 0.0;
  const double hi1 = s->haveModel ? s->model.boxMax[1] : 0.0;
  glPushMatrix();
  glTranslated(lo0 - s->carMin[0], hi1 + 20.0 - s->carMin[1], -s->carMin[2]);
  for (int i = 0; i < s->carEntryCnt; i++) {
    ModelMngrTransform(&s->carEntries[i], 1);
    PolyGroupDraw(DESIGNER_CAR_TABLE, s->carEntries[i].group, 0);
    ModelMngrTransform(nullptr, 0);
  }
  glPopMatrix();
}

static void DesignerViewOutline(DesignerState* s) {
  DesignerViewOutlineUpdate(s);
  if (s->outline.empty()) return;
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDepthFunc(GL_LEQUAL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glLineWidth(1.0f);
  glColor3f(1.0f, 0.85f, 0.1f);
  glBegin(GL_TRIANGLES);
  for (size_t i = 0; i + 2 < s->outline.size(); i += 3) glVertex3fv(&s->outline[i]);
  glEnd();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthFunc(GL_LESS);
  glEnable(GL_LIGHTING);
}

void DesignerViewDraw(DesignerState* s) {
  // The simulator's light: a direction fixed to the ground, set after the view matrix.
  DesignerViewSetup(s);
  LightPlace();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_BLEND);
  DesignerViewGrid(s);
  if (s->haveModel) {
    for (int i = 0; i < s->entryCnt; i++) {
      ModelMngrTransform(&s->entries[i], 1);
      PolyGroupDraw(DESIGNER_MODEL_TABLE, s->entries[i].group, 0);
      ModelMngrTransform(nullptr, 0);
    }
  }
  DesignerViewCar(s);
  DesignerViewOutline(s);
  // Polygon drawing leaves the table's element buffer bound; Dear ImGui draws from memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Distance along the ray to the triangle (Moller and Trumbore), or -1 when it misses.
static double DesignerViewRayHit(const double o[3], const double d[3], const float* a,
                                 const float* b, const float* c) {
  double e1[3], e2[3], p[3], t[3], q[3];
  for (int k = 0; k < 3; k++) {
    e1[k] = b[k] - a[k];
    e2[k] = c[k] - a[k];
    t[k] = o[k] - a[k];
  }
  p[0] = d[1] * e2[2] - d[2] * e2[1];
  p[1] = d[2] * e2[0] - d[0] * e2[2];
  p[2] = d[0] * e2[1] - d[1] * e2[0];
  const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  if (std::fabs(det) < 1e-12) return -1.0;
  const double inv = 1.0 / det;
  const double u = (t[0] * p[0] + t[1] * p[1] + t[2] * p[2]) * inv;
  if (u < 0.0 || u > 1.0) return -1.0;
  q[0] = t[1] * e1[2] - t[2] * e1[1];
  q[1] = t[2] * e1[0] - t[0] * e1[2];
  q[2] = t[0] * e1[1] - t[1] * e1[0];
  const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
  if (v < 0.0 || u + v > 1.0) return -1.0;
  const double dist = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
  return dist >= 0.0 ? dist : -1.0;
}

int DesignerViewPick(DesignerState* s, int x, int y) {
  if (!s->haveModel) return -1;
  DesignerViewSetup(s);
  double model[16], proj[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  const GLint viewport[4] = {s->viewX, s->viewY, s->viewW, s->viewH};
  const double wy = s->winH - 1 - y;
  double o[3], f[3];
  if (!gluUnProject(x, wy, 0.0, model, proj, viewport, &o[0], &o[1], &o[2]) ||
      !gluUnProject(x, wy, 1.0, model, proj, viewport, &f[0], &f[1], &f[2])) {
    return -1;
  }
  const double d[3] = {f[0] - o[0], f[1] - o[1], f[2] - o[2]};
  double best = 2.0;  // beyond the far plane
  int node = -1;
  std::vector<float> tri;
  for (const DesignPart& part : s->model.evaluated.parts) {
    tri.clear();
    DesignerViewPartTriangles(part, &tri);
    for (size_t i = 0; i + 8 < tri.size(); i += 9) {
      const double t = DesignerViewRayHit(o, d, &tri[i], &tri[i + 3], &tri[i + 6]);
      if (t >= 0.0 && t < best) {
        best = t;
        node = part.node;
      }
    }
  }
  return node < static_cast<int>(s->design.nodes.size()) ? node : -1;
}
