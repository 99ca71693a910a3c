// DesignerPanels: every Dear ImGui control of the designer's window, drawn once a frame at
// fixed places around the 3D view: the menu bar, the tree of parts and groups (with its Add
// menu and drag and drop), the properties of the selected node (each attribute's expression
// text, with a slider where the text is plain numbers), the parameters' sliders and fields,
// the budget and error line, and the dialogs (Open, Save As, Export, Add to Layout, "Save
// changes?"). Each change goes through DesignerEdit's undo. Called by DesignerWindow's frame.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "DesignerState.h"
#include "OSFileMngr.h"
#include "TextureMngr.h"

namespace fs = std::filesystem;

// Every panel's place and size are set again each frame from the window's size, so the user may
// not move, resize or fold them, and ImGui keeps no saved positions that could compete.
constexpr ImGuiWindowFlags DESIGNER_PANEL_FLAGS =
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings;
static const ImVec4 kDesignerRed(1.0f, 0.35f, 0.3f, 1.0f);
static const ImVec4 kDesignerYellow(1.0f, 0.85f, 0.2f, 1.0f);
static const ImVec4 kDesignerGrey(0.7f, 0.7f, 0.7f, 1.0f);

// What the open dialogs hold between frames.
struct DesignerDialogs {
  // Shared by both lists of the Open dialog and its text field, so a click in either list replaces
  // what was typed.
  std::string openPath;
  std::string saveName;
  std::string exportPath;
  // Holds the full path of the chosen folder. It and place outlive the dialog, so the next
  // placement starts from the last one's values.
  std::string layoutFolder;
  double place[4] = {0, 0, 0, 0};  // x, y, z, turn
  std::string answer;              // the last dialog's message
};
// A single instance for all dialogs. Since answer is shared, opening a dialog that shows it clears
// it first, or it would show another dialog's message.
static DesignerDialogs gDialogs;

// The files (or, for folders, the sub-folders) of a folder ending in ext, sorted by name.
static std::vector<std::string> DesignerPanelList(const std::string& folder, const char* ext,
                                                  int folders) {
  std::vector<std::string> out;
  std::error_code ec;
  if (folder.empty()) return out;
  // A folder that cannot be opened sets ec and yields the end iterator, so the list comes back
  // empty instead of an exception being thrown here.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (e.is_directory(ec) != (folders != 0)) continue;
    // The extension is compared with its dot and with case, so ext must be given as ".design". A
    // null ext accepts every name, which is how layout folders are listed.
    if (ext && e.path().extension() != ext) continue;
    out.push_back(e.path().string());
  }
  // Directory iteration has no defined order; without the sort the rows would follow the file
  // system's own order.
  std::sort(out.begin(), out.end());
  return out;
}

// ---------------------------------------------------------------------------------------------
// Tree

static std::string DesignerNodeLabel(const DesignNode& n) {
  // An unset and an empty Name both give the kind alone. A group named Roof reads "Roof  (Group)".
  // The shape indexes the name table only for nodes that are not groups.
  const std::string* name = DesignNodeAttr(n, "Name");
  const char* kind = n.group ? "Group" : kDesignShapeNames[n.shape];
  if (!name || name->empty()) return kind;
  return *name + "  (" + kind + ")";
}

// A drop asked for during the tree's drawing, done once the tree is drawn.
struct DesignerDrop {
  // A node of -1 means nothing was dropped this frame. A target of -1 stands for the top level;
  // into is nonzero to put the node inside the target and zero to put it before.
  int node = -1, target = -1, into = 0;
};

// Must be called straight after the item that is to take the drop, because ImGui ties the target
// to the last item drawn. The payload is one int, the dragged node's index, and it is handed over
// only when the mouse button is released.
static void DesignerTreeDropTarget(int target, int into, DesignerDrop* drop) {
  if (!ImGui::BeginDragDropTarget()) return;
  if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload("DESIGN_NODE")) {
    drop->node = *static_cast<const int*>(p->Data);
    drop->target = target;
    drop->into = into;
  }
  ImGui::EndDragDropTarget();
}

// Draws one node and, for an open group, its children by recursion. Nodes lie in one flat array
// with each subtree contiguous behind its head. If group 0 holds part 1, group 2 (with part 3) and
// part 4, its loop visits 1, 2 and 4, and row 2 draws 3.
static void DesignerTreeRow(DesignerState* s, int i, DesignerDrop* drop) {
  const DesignNode& n = s->design.nodes[i];
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth |
                             ImGuiTreeNodeFlags_DefaultOpen;
  // A leaf is told not to push onto ImGui's tree stack, so the TreePop below belongs to open
  // groups alone. Changing one without the other unbalances the stack.
  if (!n.group) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
  if (i == s->selected) flags |= ImGuiTreeNodeFlags_Selected;
  const std::string label = DesignerNodeLabel(n);
  // The index serves as the row's ID because labels may repeat. It also means that a row's open
  // state belongs to the position in the array, not to the node.
  const bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(i)), flags,
                                      "%s", label.c_str());
  // A click on the arrow only folds or unfolds the group and leaves the selection as it is.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
    s->selected = i;
  }
  if (ImGui::BeginDragDropSource()) {
    // ImGui copies the payload's bytes, so passing the address of the local index is enough.
    ImGui::SetDragDropPayload("DESIGN_NODE", &i, sizeof(i));
    ImGui::TextUnformatted(label.c_str());
    ImGui::EndDragDropSource();
  }
  // Dropped on a group: into it; on a part: before it.
  DesignerTreeDropTarget(i, n.group, drop);
  if (n.group && open) {
    const int end = DesignSubtreeEnd(s->design, i);
    for (int c = i + 1; c < end; c = DesignSubtreeEnd(s->design, c)) DesignerTreeRow(s, c, drop);
    ImGui::TreePop();
  }
}

static void DesignerPanelTree(DesignerState* s) {
  ImGui::SetNextWindowPos(ImVec2(0, DESIGNER_MENU_H));
  ImGui::SetNextWindowSize(ImVec2(DESIGNER_LEFT_W, DESIGNER_TREE_H));
  ImGui::Begin("Parts", nullptr, DESIGNER_PANEL_FLAGS);
  const int sel = s->selected;
  // The selection can be -1 or lie past the end of the nodes, so it is checked before anything
  // indexes with it.
  const bool have = sel >= 0 && sel < static_cast<int>(s->design.nodes.size());
  if (ImGui::Button("Add")) ImGui::OpenPopup("AddMenu");
  if (ImGui::BeginPopup("AddMenu")) {
    for (int k = 0; k < SHAPE_CNT; k++) {
      // The shape's number is its place in the name table; -1 asks for a group instead.
      if (ImGui::MenuItem(kDesignShapeNames[k])) DesignerEditAdd(s, k);
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Group")) DesignerEditAdd(s, -1);
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  // Disabled buttons never report a click, so the edit calls up to EndDisabled run only with a
  // valid sel.
  ImGui::BeginDisabled(!have);
  if (ImGui::Button("Duplicate")) DesignerEditDuplicate(s, sel);
  ImGui::SameLine();
  if (ImGui::Button("Delete")) DesignerEditDelete(s, sel);
  ImGui::SameLine();
  if (ImGui::ArrowButton("up", ImGuiDir_Up)) DesignerEditShift(s, sel, -1);
  ImGui::SameLine();
  if (ImGui::ArrowButton("down", ImGuiDir_Down)) DesignerEditShift(s, sel, 1);
  ImGui::EndDisabled();
  ImGui::Separator();
  ImGui::BeginChild("tree");
  DesignerDrop drop;
  // Counted after the buttons, since an Add, Duplicate or Delete above may have changed the nodes
  // within this same frame.
  const int n = static_cast<int>(s->design.nodes.size());
  for (int i = 0; i < n; i = DesignSubtreeEnd(s->design, i)) DesignerTreeRow(s, i, &drop);
  if (n == 0) ImGui::TextColored(kDesignerGrey, "No parts yet: Add one.");
  // The room below the rows takes a drop to the top level's end.
  const ImVec2 room = ImGui::GetContentRegionAvail();
  // At least 20 pixels stay free even when the rows fill the panel, so there is still somewhere to
  // drop a node for the top level.
  ImGui::Dummy(ImVec2(room.x, std::max(room.y, 20.0f)));
  DesignerTreeDropTarget(-1, 1, &drop);
  ImGui::EndChild();
  ImGui::End();
  // The move waits until here because rows hold references and indices into the nodes while they
  // are drawn, and reordering the array in mid-recursion would invalidate them.
  if (drop.node >= 0) DesignerEditMove(s, drop.node, drop.target, drop.into);
}

// ---------------------------------------------------------------------------------------------
// Properties

// The numbers of a text of plain numbers separated by blanks (1 to 4 of them); 0 when the
// text holds anything else (an expression, a list of points).
static int DesignerPlainNumbers(const std::string& text, float* v) {
  std::istringstream in(text);
  std::string word;
  int n = 0;
  while (in >> word) {
    if (n == 4) return 0;
    char* end = nullptr;
    const double d = std::strtod(word.c_str(), &end);
    // The first test catches a word with no number at its start, the second one with something
    // left over, such as "3m".
    if (end == word.c_str() || *end) return 0;
    v[n++] = static_cast<float>(d);
  }
  return n;
}

// Six significant digits keep float noise out of the text: 0.1f is written as "0.1" and 12.5 as
// "12.5". The result splits on blanks, so DesignerPlainNumbers reads it back.
static std::string DesignerNumbersText(const float* v, int n) {
  std::string out;
  for (int k = 0; k < n; k++) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.6g", static_cast<double>(v[k]));
    if (k) out += ' ';
    out += buf;
  }
  return out;
}

// Sets a node's attribute from an edit ("" removes it).
static void DesignerSetAttr(DesignerState* s, int node, const char* name, const std::string& t) {
  DesignNodeSetAttr(&s->design.nodes[node], name, t.empty() ? nullptr : t.c_str());
  DesignerDocTouch(s);
}

// After an editing widget: arms an undo step when it became active.
static void DesignerWatchItem(DesignerState* s) {
  if (ImGui::IsItemActivated()) DesignerUndoArm(s);
}

// One attribute: its name, its text (the default shown greyed when unset), and below or
// beside it a control that writes plain numbers back as text.
static void DesignerAttrRow(DesignerState* s, int node, const char* name, const char* def) {
  const std::string* cur = DesignNodeAttr(s->design.nodes[node], name);
  std::string text = cur ? *cur : "";
  // The same hidden labels, such as "##text", are used in every row; the attribute's name on the
  // ID stack keeps them apart.
  ImGui::PushID(name);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(name);
  ImGui::SameLine(80);
  const bool colour = std::strcmp(name, "Colour") == 0;
  const bool texture = std::strcmp(name, "Texture") == 0;
  // The text is narrow only where a single slider stands beside it.
  float shownNumbers[4];
  const int single = DesignerPlainNumbers(cur ? *cur : std::string(def ? def : ""), shownNumbers) ==
                     1;
  // The condition covers the whole left side: full width for a texture, or when there is neither a
  // single number nor a colour. "5" gets 120 pixels with its drag beside it; "1 2 3" gets the full
  // width with its drags below.
  ImGui::SetNextItemWidth(texture || !(single || colour) ? -1.0f : 120.0f);
  if (texture) {
    const char* shown = text.empty() ? "(none)" : text.c_str();
    if (ImGui::BeginCombo("##tex", shown)) {
      if (ImGui::Selectable("(none)", text.empty())) {
        // A choice from a list is complete in one click, so it pushes its undo step at once
        // instead of arming one and waiting for a change.
        DesignerUndoPush(s);
        DesignerSetAttr(s, node, name, "");
      }
      for (int i = 0; i < gTextureFileCnt; i++) {
        // Written as designs name textures: "Metals/Rivets" for "Textures/Metals/Rivets.raw".
        std::string shortName = gTexFile[i].relPath;
        // "Textures/" is 9 characters and ".raw" is 4, so "Textures/Metals/Rivets.raw" becomes
        // "Metals/Rivets.raw" and then "Metals/Rivets". The length test keeps a file called just
        // ".raw" from ending up empty.
        if (shortName.compare(0, 9, "Textures/") == 0) shortName.erase(0, 9);
        if (shortName.size() > 4 && shortName.compare(shortName.size() - 4, 4, ".raw") == 0) {
          shortName.resize(shortName.size() - 4);
        }
        // A design may hold either the short name or the full relative path, and both mark the
        // same entry as chosen. Picking an entry always writes the short form.
        const bool chosen = text == shortName || text == gTexFile[i].relPath;
        if (ImGui::Selectable(shortName.c_str(), chosen)) {
          DesignerUndoPush(s);
          DesignerSetAttr(s, node, name, shortName);
        }
      }
      ImGui::EndCombo();
    }
    ImGui::PopID();
    return;
  }
  const bool changed = ImGui::InputTextWithHint("##text", def, &text);
  DesignerWatchItem(s);
  if (changed) {
    // Committed before the attribute is written, so the undo step is taken while the document
    // still has its old text.
    DesignerUndoCommit(s);
    DesignerSetAttr(s, node, name, text);
  }
  cur = DesignNodeAttr(s->design.nodes[node], name);  // the edit may have moved it
  float v[4] = {0, 0, 0, 0};
  // Parsed again after the text field, so that the controls below start from what was typed this
  // frame and not from the earlier text.
  const int n = DesignerPlainNumbers(cur ? *cur : std::string(def ? def : ""), v);
  if (colour) {
    // An expression, or a count other than three, cannot be shown as a colour, so the button
    // starts from grey. This also overwrites any leading numbers the failed parse left in v.
    // Picking a colour then replaces the expression with three numbers.
    if (n != 3) v[0] = v[1] = v[2] = 0.75f;
    ImGui::SameLine();
    if (ImGui::ColorEdit3("##colour", v, ImGuiColorEditFlags_NoInputs)) {
      DesignerUndoCommit(s);
      DesignerSetAttr(s, node, name, DesignerNumbersText(v, 3));
    }
    DesignerWatchItem(s);
  } else if (n > 0) {
    // With "%.0f" ImGui rounds the dragged value to what it shows, so these two are stored as
    // whole numbers. A speed of 0.2 per pixel means about five pixels for each step.
    const bool whole = std::strcmp(name, "Segments") == 0 || std::strcmp(name, "Seed") == 0;
    const float speed = whole ? 0.2f : 0.1f;
    const char* fmt = whole ? "%.0f" : "%.2f";
    if (n > 1) {
      ImGui::SetNextItemWidth(-1.0f);
    } else {
      ImGui::SameLine();
      ImGui::SetNextItemWidth(-1.0f);
    }
    bool moved = false;
    // Lower and upper limits that are both 0 mean no limits to ImGui. The count is 1 to 4 here, so
    // the default case is four numbers.
    switch (n) {
      case 1: moved = ImGui::DragFloat("##drag", v, speed, 0.0f, 0.0f, fmt); break;
      case 2: moved = ImGui::DragFloat2("##drag", v, speed, 0.0f, 0.0f, fmt); break;
      case 3: moved = ImGui::DragFloat3("##drag", v, speed, 0.0f, 0.0f, fmt); break;
      default: moved = ImGui::DragFloat4("##drag", v, speed, 0.0f, 0.0f, fmt); break;
    }
    DesignerWatchItem(s);
    if (moved) {
      DesignerUndoCommit(s);
      DesignerSetAttr(s, node, name, DesignerNumbersText(v, n));
    }
  }
  ImGui::PopID();
}

// What a common attribute means when a node does not set it (shown greyed in its field).
static const char* DesignerCommonDefault(const char* name) {
  static const char* const kDefaults[][2] = {
      {"Move", "0 0 0"}, {"Turn", "0 0 0"},  {"Size", "1 1 1"}, {"Colour", "0.75 0.75 0.75"},
      {"Repeat", "1 1"}, {"Segments", "16"},
  };
  for (const auto& d : kDefaults) {
    if (std::strcmp(d[0], name) == 0) return d[1];
  }
  return "";
}

static void DesignerPanelProperties(DesignerState* s) {
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(s->winW - DESIGNER_RIGHT_W), DESIGNER_MENU_H));
  ImGui::SetNextWindowSize(ImVec2(DESIGNER_RIGHT_W, static_cast<float>(s->winH - DESIGNER_MENU_H)));
  ImGui::Begin("Properties", nullptr, DESIGNER_PANEL_FLAGS);
  const int sel = s->selected;
  if (sel < 0 || sel >= static_cast<int>(s->design.nodes.size())) {
    ImGui::TextColored(kDesignerGrey, "Select a part or a group.");
    ImGui::End();
    return;
  }
  const DesignNode& node = s->design.nodes[sel];
  ImGui::Text("%s", node.group ? "Group" : kDesignShapeNames[node.shape]);
  ImGui::Separator();
  if (!node.group) {
    for (int i = 0; i < kDesignShapeAttrCnt; i++) {
      const DesignShapeAttr& a = kDesignShapeAttrs[i];
      // The table holds the attributes of all shapes in one list; only the rows belonging to the
      // selected node's shape are drawn.
      if (a.shape == s->design.nodes[sel].shape) DesignerAttrRow(s, sel, a.name, a.def);
    }
    ImGui::Separator();
  }
  for (int i = 0; i < kDesignCommonAttrCnt; i++) {
    const char* name = kDesignCommonAttrs[i];
    if (s->design.nodes[sel].group && std::strcmp(name, "Segments") == 0) continue;
    DesignerAttrRow(s, sel, name, DesignerCommonDefault(name));
  }
  ImGui::End();
}

// ---------------------------------------------------------------------------------------------
// Parameters

// A parameter's text evaluated with the parameters of the model on screen; 0 when it does not.
static int DesignerParamNumber(const DesignerState* s, const std::string& text, float* out) {
  if (text.empty()) return 0;
  double v = 0.0;
  std::string error;
  const std::vector<double> none;
  // The model's values are matched to parameters by position. While the counts differ, as after
  // adding or removing one, they would not line up, so an empty list is used instead.
  const std::vector<double>& params = s->model.evaluated.params.size() == s->design.params.size()
                                          ? s->model.evaluated.params
                                          : none;
  if (!DesignExprEval(text, s->design, params, &v, &error)) return 0;
  *out = static_cast<float>(v);
  return 1;
}

// The field must point into params[i] itself, because the name is told from the other three by its
// address. Typing goes into a copy, and the document is written only after the undo step has been
// committed.
static void DesignerParamField(DesignerState* s, int i, const char* label, std::string* field) {
  ImGui::SetNextItemWidth(-40.0f);
  const std::string before = s->design.params[i].name;
  std::string text = *field;
  const bool changed = ImGui::InputText(label, &text);
  DesignerWatchItem(s);
  if (!changed) return;
  DesignerUndoCommit(s);
  // The slider's value follows the parameter to its new name.
  if (field == &s->design.params[i].name) DesignerDocDropOverride(s, before.c_str());
  *field = text;
  DesignerDocTouch(s);
}

static void DesignerPanelParams(DesignerState* s) {
  const float top = DESIGNER_MENU_H + DESIGNER_TREE_H;
  ImGui::SetNextWindowPos(ImVec2(0, top));
  ImGui::SetNextWindowSize(ImVec2(DESIGNER_LEFT_W, static_cast<float>(s->winH) - top));
  ImGui::Begin("Parameters", nullptr, DESIGNER_PANEL_FLAGS);
  // Removal is only noted during the loop and done after it, because erasing at once would leave p
  // dangling and shift the entries still to be drawn.
  int remove = -1;
  for (int i = 0; i < static_cast<int>(s->design.params.size()); i++) {
    ImGui::PushID(i);
    DesignParam& p = s->design.params[i];
    float v = static_cast<float>(DesignerDocParamValue(s, i));
    float lo = 0.0f, hi = 0.0f;
    // A slider needs both limits to evaluate and Min to be below Max. "0" and "100" give a slider;
    // an empty Max, or equal limits, gives an unlimited drag field.
    const bool ranged = DesignerParamNumber(s, p.min, &lo) && DesignerParamNumber(s, p.max, &hi) &&
                        lo < hi;
    ImGui::SetNextItemWidth(-70.0f);
    const std::string label = "$" + p.name;
    const bool moved = ranged ? ImGui::SliderFloat(label.c_str(), &v, lo, hi, "%.2f")
                              : ImGui::DragFloat(label.c_str(), &v, 0.1f, 0.0f, 0.0f, "%.2f");
    DesignerWatchItem(s);
    if (moved) {
      DesignerUndoCommit(s);
      // Moving the slider stores an override under the parameter's name and leaves the Value text
      // alone; "Slider to Value" is what turns it into text.
      DesignerDocSetOverride(s, s->design.params[i].name.c_str(), v);
    }
    // The ID is the fixed word "edit" and the name appears only in the shown text. With the row's
    // index pushed above, the node stays open and the Name field keeps its focus while the name is
    // being typed.
    if (ImGui::TreeNode("edit", "Edit $%s", p.name.c_str())) {
      DesignerParamField(s, i, "Name", &s->design.params[i].name);
      DesignerParamField(s, i, "Value", &s->design.params[i].value);
      DesignerParamField(s, i, "Min", &s->design.params[i].min);
      DesignerParamField(s, i, "Max", &s->design.params[i].max);
      if (ImGui::SmallButton("Slider to Value")) {
        DesignerUndoPush(s);
        char buf[32];
        // Takes the number shown this frame, so 12.5 becomes the text "12.5". The override is
        // dropped afterwards, as Value now holds that number itself.
        std::snprintf(buf, sizeof(buf), "%.6g", static_cast<double>(v));
        s->design.params[i].value = buf;
        DesignerDocDropOverride(s, s->design.params[i].name.c_str());
        DesignerDocTouch(s);
      }
      ImGui::SameLine();
      if (ImGui::SmallButton("Remove")) remove = i;
      ImGui::TreePop();
    }
    ImGui::PopID();
  }
  if (remove >= 0) {
    DesignerUndoPush(s);
    // Has to come before the erase, because the name passed here belongs to the entry that is
    // about to go.
    DesignerDocDropOverride(s, s->design.params[remove].name.c_str());
    s->design.params.erase(s->design.params.begin() + remove);
    DesignerDocTouch(s);
  }
  // At the limit the && keeps the button from being drawn at all, so the list cannot grow past
  // DESIGN_PARAM_MAX from here.
  if (static_cast<int>(s->design.params.size()) < DESIGN_PARAM_MAX &&
      ImGui::Button("Add parameter")) {
    DesignerUndoPush(s);
    DesignParam p;
    // Finds the lowest free number: with p1 and p3 present the new one is p2. The list is finite,
    // so the loop ends.
    for (int k = 1;; k++) {
      p.name = "p" + std::to_string(k);
      const bool used = std::any_of(s->design.params.begin(), s->design.params.end(),
                                    [&](const DesignParam& q) { return q.name == p.name; });
      if (!used) break;
    }
    p.value = "10";
    p.min = "0";
    p.max = "100";
    s->design.params.push_back(p);
    DesignerDocTouch(s);
  }
  if (!s->overrides.empty()) {
    ImGui::SameLine();
    if (ImGui::Button("Reset sliders")) {
      DesignerUndoPush(s);
      s->overrides.clear();
      // The design's own text is unchanged by clearing overrides, so the model alone is marked and
      // DesignerDocTouch is not called.
      s->modelDirty = 1;
    }
  }
  ImGui::End();
}

// ---------------------------------------------------------------------------------------------
// Budget and error line

static void DesignerBudgetCount(const char* what, int used, int max) {
  const ImVec4 colour = max > 0 && used > max           ? kDesignerRed
                        : max > 0 && used * 5 > max * 4 ? kDesignerYellow
                                                        : ImVec4(1, 1, 1, 1);
  // Continues the line of the item before it, so something must already have been drawn in the
  // panel.
  ImGui::SameLine(0.0f, 10.0f);
  ImGui::TextColored(colour, "%s %d/%d", what, used, max);
}

static void DesignerPanelStatus(DesignerState* s) {
  const float w = static_cast<float>(s->winW - DESIGNER_LEFT_W - DESIGNER_RIGHT_W);
  ImGui::SetNextWindowPos(ImVec2(DESIGNER_LEFT_W, static_cast<float>(s->winH - DESIGNER_STATUS_H)));
  ImGui::SetNextWindowSize(ImVec2(w, DESIGNER_STATUS_H));
  ImGui::Begin("Status", nullptr, DESIGNER_PANEL_FLAGS | ImGuiWindowFlags_NoTitleBar);
  static const char* const kTargets[] = {"Layout model", "Car model"};
  ImGui::SetNextItemWidth(104.0f);
  // The list's order sets the number stored in target and must match the list in the Export
  // dialog, which writes the same field. A change recounts the budget from the present model
  // without rebuilding it.
  if (ImGui::Combo("##target", &s->target, kTargets, 2) && s->haveModel) {
    s->budget = DesignModelBudget(s->model, s->target);
  }
  DesignerBudgetCount("Groups", s->budget.groups, s->budget.groupMax);
  DesignerBudgetCount("Polys", s->budget.polygons, s->budget.polygonMax);
  DesignerBudgetCount("Verts", s->budget.vertices, s->budget.vertexMax);
  DesignerBudgetCount("Refs", s->budget.elements, s->budget.elementMax);
  // A read error hides any other error, and the ordinary message appears only when both are empty.
  const std::string& error = !s->readError.empty() ? s->readError : s->error;
  if (!error.empty()) {
    ImGui::TextColored(kDesignerRed, "%s", error.c_str());
  } else {
    ImGui::TextColored(kDesignerGrey, "%s", s->message.c_str());
  }
  ImGui::End();
}

// ---------------------------------------------------------------------------------------------
// Menu bar and dialogs

static void DesignerPanelMenus(DesignerState* s) {
  if (!ImGui::BeginMainMenuBar()) return;
  const int sel = s->selected;
  const bool have = sel >= 0 && sel < static_cast<int>(s->design.nodes.size());
  if (ImGui::BeginMenu("File")) {
    if (ImGui::MenuItem("New", "Ctrl+N")) DesignerDocRequest(s, PENDING_NEW, nullptr);
    // Only a flag is set, because a popup opened inside the menu would get the menu's ID stack and
    // BeginPopupModal would not find it. DesignerDialogsOpen opens it later in the frame.
    if (ImGui::MenuItem("Open...", "Ctrl+O")) s->openDialog = 1;
    if (ImGui::MenuItem("Save", "Ctrl+S")) DesignerDocSave(s, nullptr);
    if (ImGui::MenuItem("Save As...")) s->saveAsDialog = 1;
    ImGui::Separator();
    if (ImGui::MenuItem("Export...")) s->exportDialog = 1;
    if (ImGui::MenuItem("Add to Layout...")) s->layoutDialog = 1;
    ImGui::Separator();
    if (ImGui::MenuItem("Quit", "Ctrl+Q")) DesignerDocRequest(s, PENDING_QUIT, nullptr);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Edit")) {
    if (ImGui::MenuItem("Undo", "Ctrl+Z", false, !s->undo.empty())) DesignerUndo(s);
    if (ImGui::MenuItem("Redo", "Ctrl+Y", false, !s->redo.empty())) DesignerRedo(s);
    ImGui::Separator();
    if (ImGui::MenuItem("Duplicate", "Ctrl+D", false, have)) DesignerEditDuplicate(s, sel);
    if (ImGui::MenuItem("Delete", "Del", false, have)) DesignerEditDelete(s, sel);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Add")) {
    for (int k = 0; k < SHAPE_CNT; k++) {
      if (ImGui::MenuItem(kDesignShapeNames[k])) DesignerEditAdd(s, k);
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Group")) DesignerEditAdd(s, -1);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("View")) {
    if (ImGui::MenuItem("Frame", "F")) DesignerViewFrame(s);
    ImGui::EndMenu();
  }
  ImGui::EndMainMenuBar();
}

// A list of files to choose from; the chosen one's path into *chosen. Returns true on a
// double click.
static bool DesignerFileList(const char* id, const std::vector<std::string>& files,
                             std::string* chosen, float height) {
  bool twice = false;
  ImGui::BeginChild(id, ImVec2(0, height), true);
  for (const std::string& f : files) {
    const std::string name = fs::path(f).filename().string();
    if (ImGui::Selectable(name.c_str(), *chosen == f, ImGuiSelectableFlags_AllowDoubleClick)) {
      *chosen = f;
      twice = ImGui::IsMouseDoubleClicked(0);
    }
  }
  if (files.empty()) ImGui::TextColored(kDesignerGrey, "(none)");
  ImGui::EndChild();
  return twice;
}

static void DesignerDialogOpen(DesignerState* s) {
  if (!ImGui::BeginPopupModal("Open design", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  const std::string shipped = std::string(GetLibPath()) + "Designs/";
  const std::string user = DesignerDocUserFolder("Designs/");
  ImGui::Text("Shipped designs (%s)", shipped.c_str());
  // The folders are read again on each frame while the dialog is open, so files that appear or
  // vanish show at once.
  bool go = DesignerFileList("shipped", DesignerPanelList(shipped, ".design", 0),
                             &gDialogs.openPath, 150);
  ImGui::Text("Your designs (%s)", user.empty() ? "no per-user library" : user.c_str());
  // With |= the right side always runs; a short-circuiting || would leave the second list undrawn
  // in the frame of a double click.
  go |= DesignerFileList("user", DesignerPanelList(user, ".design", 0), &gDialogs.openPath, 150);
  ImGui::SetNextItemWidth(560);
  ImGui::InputText("File", &gDialogs.openPath);
  go |= ImGui::Button("Open");
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
  // A request with no path is ignored and the dialog stays open.
  if (go && !gDialogs.openPath.empty()) {
    ImGui::CloseCurrentPopup();
    DesignerDocRequest(s, PENDING_OPEN, gDialogs.openPath.c_str());
  }
  ImGui::EndPopup();
}

static void DesignerDialogSaveAs(DesignerState* s) {
  if (!ImGui::BeginPopupModal("Save design as", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    return;
  }
  const std::string user = DesignerDocUserFolder("Designs/");
  const std::string shipped = std::string(GetLibPath()) + "Designs/";
  ImGui::Text("Into %s", user.empty() ? "(no per-user library)" : user.c_str());
  // Fresh each frame, so it is filled only in the frame of a click. The name field then takes the
  // file's stem, "Shed" for "Shed.design", and can still be edited afterwards.
  std::string chosen;
  DesignerFileList("user", DesignerPanelList(user, ".design", 0), &chosen, 120);
  if (!chosen.empty()) gDialogs.saveName = fs::path(chosen).stem().string();
  ImGui::TextColored(kDesignerGrey, "Shipped designs (read-only)");
  std::string refused;
  DesignerFileList("shipped", DesignerPanelList(shipped, ".design", 0), &refused, 80);
  if (!refused.empty()) {
    gDialogs.answer = "The shipped library is read-only: designs are saved into " + user;
  }
  ImGui::SetNextItemWidth(300);
  ImGui::InputText("Name", &gDialogs.saveName);
  if (!gDialogs.answer.empty()) ImGui::TextColored(kDesignerYellow, "%s", gDialogs.answer.c_str());
  if (ImGui::Button("Save")) {
    std::string name = gDialogs.saveName;
    // Typing the ending is allowed: "Shed.design" is cut to "Shed" before the ending is added
    // again, which avoids a doubled one. The name must be longer than the 7 characters cut off.
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".design") == 0) {
      name.resize(name.size() - 7);
    }
    if (user.empty()) {
      gDialogs.answer = "There is no per-user library (set HOME or XDG_DATA_HOME)";
    } else if (name.empty() || name.find('/') != std::string::npos) {
      gDialogs.answer = "Give a name without '/'";
    } else if (DesignerDocSave(s, (user + name + ".design").c_str())) {
      gDialogs.answer.clear();
      ImGui::CloseCurrentPopup();
      // When this dialog was reached through "Unsaved changes?", the New, Open or Quit that began
      // it is still pending and goes on now that the design is saved.
      if (s->pending != PENDING_NONE) DesignerDocRunPending(s);
    } else {
      gDialogs.answer = s->message;
    }
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) {
    gDialogs.answer.clear();
    // Cancelling also gives up the waiting New, Open or Quit; otherwise the next successful Save
    // As would carry it out unexpectedly.
    s->pending = PENDING_NONE;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

static void DesignerDialogExport(DesignerState* s) {
  if (!ImGui::BeginPopupModal("Export model", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  const std::string user = DesignerDocUserFolder("Models/");
  ImGui::Text("Model files in %s", user.empty() ? "(no per-user library)" : user.c_str());
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 560.0f);
  ImGui::TextUnformatted(
      "A name ending .xml is a model for layouts, .stl a solid for a 3D printer (HO size, "
      "millimetres), .obj a mesh with its colours for other programs.");
  ImGui::PopTextWrapPos();
  std::string chosen;
  // Only .xml files are listed, though the field below takes any path. A click replaces the whole
  // path.
  DesignerFileList("models", DesignerPanelList(user, ".xml", 0), &chosen, 120);
  if (!chosen.empty()) gDialogs.exportPath = chosen;
  ImGui::SetNextItemWidth(560);
  ImGui::InputText("File", &gDialogs.exportPath);
  static const char* const kTargets[] = {"Layout model", "Car model"};
  ImGui::SetNextItemWidth(160);
  if (ImGui::Combo("Budget", &s->target, kTargets, 2) && s->haveModel) {
    s->budget = DesignModelBudget(s->model, s->target);
  }
  if (!gDialogs.answer.empty()) ImGui::TextWrapped("%s", gDialogs.answer.c_str());
  // The dialog stays open after an export, whatever the outcome, so that the answer can be read.
  if (ImGui::Button("Export")) DesignerDocExport(s, gDialogs.exportPath.c_str(), &gDialogs.answer);
  ImGui::SameLine();
  if (ImGui::Button("Close")) {
    gDialogs.answer.clear();
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

static void DesignerDialogLayout(DesignerState* s) {
  if (!ImGui::BeginPopupModal("Add to layout", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    return;
  }
  const std::string user = DesignerDocUserFolder("Layouts/");
  const std::string shipped = std::string(GetLibPath()) + "Layouts/";
  // Wrapped, so a long folder name does not widen (and move) the dialog.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 430.0f);
  ImGui::TextWrapped("Your layouts (%s)", user.empty() ? "no per-user library" : user.c_str());
  ImGui::PopTextWrapPos();
  // With no extension and the folders flag set, the list holds sub-folders, each of which is taken
  // as one layout.
  DesignerFileList("user", DesignerPanelList(user, nullptr, 1), &gDialogs.layoutFolder, 120);
  ImGui::TextColored(kDesignerGrey, "Shipped layouts (read-only)");
  std::string refused;
  DesignerFileList("shipped", DesignerPanelList(shipped, nullptr, 1), &refused, 80);
  if (!refused.empty()) {
    gDialogs.answer = "The shipped layouts are read-only: place models into your own layouts";
  }
  ImGui::SetNextItemWidth(400);
  ImGui::InputDouble("X", &gDialogs.place[0], 0.0, 0.0, "%.1f");
  ImGui::SetNextItemWidth(400);
  ImGui::InputDouble("Y", &gDialogs.place[1], 0.0, 0.0, "%.1f");
  ImGui::SetNextItemWidth(400);
  ImGui::InputDouble("Z", &gDialogs.place[2], 0.0, 0.0, "%.1f");
  ImGui::SetNextItemWidth(400);
  ImGui::InputDouble("Turn", &gDialogs.place[3], 0.0, 0.0, "%.1f");
  if (!gDialogs.answer.empty()) ImGui::TextWrapped("%s", gDialogs.answer.c_str());
  if (ImGui::Button("Place")) {
    if (gDialogs.layoutFolder.empty()) {
      gDialogs.answer = "Choose one of your layouts";
    } else if (s->path.empty() || s->dirty) {
      gDialogs.answer = "Save the design first: the layout names its file";
    } else if (DesignerDocShipped(gDialogs.layoutFolder.c_str())) {
      gDialogs.answer = "The shipped layouts are read-only";
    } else {
      std::string message;
      // The slider overrides go in along with the design. The message is filled for the dialog
      // either way, and the return value only decides the "Not placed: " prefix on the console.
      const int ok = DesignAddToLayout(s->design, s->overrides, s->path.c_str(),
                                       gDialogs.layoutFolder.c_str(), gDialogs.place[0],
                                       gDialogs.place[1], gDialogs.place[2], gDialogs.place[3],
                                       &message);
      gDialogs.answer = message;
      std::printf("%s%s\n", ok ? "" : "Not placed: ", message.c_str());
    }
  }
  ImGui::SameLine();
  if (ImGui::Button("Close")) {
    gDialogs.answer.clear();
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// Stands between a pending New, Open or Quit and the loss of edits: Save and Discard go on to the
// pending action, and Cancel clears it.
static void DesignerDialogAskSave(DesignerState* s) {
  if (!ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    return;
  }
  ImGui::Text("Save changes to %s?", DesignerDocName(s).c_str());
  if (ImGui::Button("Save")) {
    ImGui::CloseCurrentPopup();
    // Without a writable file the Save As dialog asks for one and then goes on.
    if (DesignerDocSave(s, nullptr)) {
      DesignerDocRunPending(s);
    } else if (s->path.empty() || DesignerDocShipped(s->path.c_str())) {
      s->saveAsDialog = 1;
    }
  }
  ImGui::SameLine();
  if (ImGui::Button("Discard")) {
    ImGui::CloseCurrentPopup();
    DesignerDocRunPending(s);
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) {
    ImGui::CloseCurrentPopup();
    s->pending = PENDING_NONE;
  }
  ImGui::EndPopup();
}

// Opens the dialogs asked for by menus and shortcuts since the last frame.
static void DesignerDialogsOpen(DesignerState* s) {
  if (s->openDialog) ImGui::OpenPopup("Open design");
  if (s->saveAsDialog) {
    gDialogs.saveName = DesignerDocName(s);
    gDialogs.answer.clear();
    ImGui::OpenPopup("Save design as");
  }
  if (s->exportDialog) {
    // A suggested path is made only while the field is empty; otherwise the last one used is kept.
    if (gDialogs.exportPath.empty()) {
      const std::string user = DesignerDocUserFolder("Models/");
      gDialogs.exportPath = user.empty() ? "" : user + DesignerDocName(s) + ".xml";
    }
    gDialogs.answer.clear();
    ImGui::OpenPopup("Export model");
  }
  if (s->layoutDialog) {
    gDialogs.answer.clear();
    ImGui::OpenPopup("Add to layout");
  }
  if (s->askSave) ImGui::OpenPopup("Unsaved changes");
  // Cleared so that each request opens its popup once. A flag left set would open the dialog again
  // as soon as it was closed.
  s->openDialog = s->saveAsDialog = s->exportDialog = s->layoutDialog = s->askSave = 0;
}

void DesignerPanelsDraw(DesignerState* s) {
  // Runs before any widget of this frame, so a step armed by a finished edit is released before a
  // new one can be armed. While an item stays active nothing is released, which keeps a whole drag
  // in one edit.
  if (!ImGui::IsAnyItemActive()) DesignerUndoRelease(s);
  DesignerPanelMenus(s);
  DesignerPanelTree(s);
  DesignerPanelParams(s);
  DesignerPanelProperties(s);
  DesignerPanelStatus(s);
  // Comes after the menus, so a choice made there opens its dialog in the same frame, and before
  // the dialogs, which draw only once their popup is open.
  DesignerDialogsOpen(s);
  DesignerDialogOpen(s);
  DesignerDialogSaveAs(s);
  DesignerDialogExport(s);
  DesignerDialogLayout(s);
  DesignerDialogAskSave(s);
  // ImGui sets this while a text field has the keyboard; it is passed on so that typed letters can
  // be told from shortcuts.
  s->textEditing = ImGui::GetIO().WantTextInput;
}
