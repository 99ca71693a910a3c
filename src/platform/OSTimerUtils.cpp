// OSTimerUtils: one-shot timers and smoothed values.
// Rules: records are handed out in table order and never freed singly; an exhausted table
// ends the program with a "FATAL ERROR:" line and status 1. Every operation is O(1) except
// ZeroSmoothedValue (O(window)). The clock is CLOCK_MONOTONIC in microseconds: wall time, so
// timers keep running while the program sleeps between ticks. It counts from the program's
// own start, not from the machine's boot, so a reading in seconds stays fine-grained however
// long the machine has been up.
#include "OSTimerUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

OSTimer gOSTimer[OS_TIMER_MAX];
int gOSTimerCnt = 0;
SmoothedValue gSmoothedValue[SMOOTHED_VALUE_MAX];
int gSmoothedValueCnt = 0;

static int gManualClockOn = 0;
static uint64_t gManualClock = 0;

static uint64_t MonotonicMicroseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * TICKS_PER_SECOND +
         static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The monotonic reading when the program was loaded: the clock's zero.
static const uint64_t gClockOrigin = MonotonicMicroseconds();

void InitOSTimerUtils() {
  gOSTimerCnt = 0;
  gSmoothedValueCnt = 0;
  std::memset(gOSTimer, 0, sizeof(gOSTimer));
  std::memset(gSmoothedValue, 0, sizeof(gSmoothedValue));
}

uint64_t TimerNow() {
  if (gManualClockOn) return gManualClock;
  return MonotonicMicroseconds() - gClockOrigin;
}

void TimerUseManualClock(uint64_t start) {
  gManualClockOn = 1;
  gManualClock = start;
}

void TimerAdvanceManualClock(uint64_t ticks) { gManualClock += ticks; }

void TimerUseRealClock() { gManualClockOn = 0; }

static OSTimer* AllocOSTimer() {
  if (gOSTimerCnt >= OS_TIMER_MAX) {
    std::printf("FATAL ERROR: AllocOSTimer() allocation failure. Exiting...\n");
    std::exit(1);
  }
  return &gOSTimer[gOSTimerCnt++];
}

OSTimer* NewTimer(float seconds) {
  OSTimer* t = AllocOSTimer();
  // Truncated to whole ticks; a negative or NaN period is an empty timer.
  const double ticks = static_cast<double>(seconds) * TICKS_PER_SECOND;
  t->period = (ticks > 0.0 && ticks < 1.8e19) ? static_cast<uint64_t>(ticks) : 0;
  StartTimer(t);
  return t;
}

void StartTimer(OSTimer* t) {
  if (!t) return;
  t->start = TimerNow();
  t->end = t->start + t->period;
}

int TimerIsDone(const OSTimer* t) {
  if (!t) return 1;
  return TimerNow() > t->end ? 1 : 0;
}

double TimerFrac(const OSTimer* t) {
  if (!t) return 0.0;
  const uint64_t now = TimerNow();
  if (now > t->end || t->end == t->start) return 1.0;
  if (now < t->start) return 0.0;
  return static_cast<double>(now - t->start) / static_cast<double>(t->end - t->start);
}

uint64_t TimerRemaining(const OSTimer* t) {
  if (!t) return 0;
  const uint64_t now = TimerNow();
  return now >= t->end ? 0 : t->end - now;
}

float NowInSeconds() {
  return static_cast<float>(static_cast<double>(TimerNow()) / TICKS_PER_SECOND);
}

static SmoothedValue* AllocSmoothedValue() {
  if (gSmoothedValueCnt >= SMOOTHED_VALUE_MAX) {
    std::printf("FATAL ERROR: AllocSmoothedValue() allocation failure. Exiting...\n");
    std::exit(1);
  }
  return &gSmoothedValue[gSmoothedValueCnt++];
}

SmoothedValue* NewSmoothedValue(int n) {
  SmoothedValue* s = AllocSmoothedValue();
  std::memset(s, 0, sizeof(*s));
  // The window must fit the ring; a length outside 1..30 is held to it.
  if (n < 1) n = 1;
  if (n > SMOOTHED_SAMPLES_MAX) n = SMOOTHED_SAMPLES_MAX;
  s->count = n;
  return s;
}

void SetSmoothedValue(SmoothedValue* s, float v) {
  if (!s || s->count < 1) return;
  s->sum = s->sum - s->samples[s->index] + v;
  s->samples[s->index] = v;
  s->index = (s->index + 1) % s->count;
}

float GetSmoothedValue(const SmoothedValue* s) {
  if (!s || s->count < 1) return 0.0f;
  return s->sum / static_cast<float>(s->count);
}

void ZeroSmoothedValue(SmoothedValue* s) {
  if (!s) return;
  for (int i = 0; i < s->count && i < SMOOTHED_SAMPLES_MAX; i++) s->samples[i] = 0.0f;
  s->sum = 0.0f;
  s->index = 0;
}
