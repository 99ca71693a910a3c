// OSTimerUtils: one-shot timers and smoothed values (moving averages).
// Tables: gOSTimer (40 timers), gSmoothedValue (100 values); both emptied by
// InitOSTimerUtils each time a layout opens, so every pointer handed out before is stale.
// Time is a monotonic wall clock in microseconds counted from the program's start. Tests may
// switch to a manual clock. Part of the platform layer (src/platform/): it includes no header
// of the program's own, so every module may use it (the transition floats, trains, main).
#pragma once

#include <cstdint>

constexpr int OS_TIMER_MAX = 40;
constexpr int SMOOTHED_VALUE_MAX = 100;
constexpr int SMOOTHED_SAMPLES_MAX = 30;
constexpr uint64_t TICKS_PER_SECOND = 1000000;

struct OSTimer {
  uint64_t start;   // clock reading when last started
  uint64_t end;     // start + period
  uint64_t period;  // length in ticks
};

struct SmoothedValue {
  int32_t count;  // window length 1..30
  int32_t index;  // slot the next sample overwrites
  float sum;      // running sum of the samples in the window
  float samples[SMOOTHED_SAMPLES_MAX];
};

extern OSTimer gOSTimer[OS_TIMER_MAX];
extern int gOSTimerCnt;
extern SmoothedValue gSmoothedValue[SMOOTHED_VALUE_MAX];
extern int gSmoothedValueCnt;

// Empties both tables.
void InitOSTimerUtils();
// Current clock reading in ticks (microseconds since the program started).
uint64_t TimerNow();
// Takes the next timer with the given period (seconds) and starts it; fatal when full.
OSTimer* NewTimer(float seconds);
// Restarts the timer: start = now, end = start + period.
void StartTimer(OSTimer* t);
// 1 when now is later than the timer's end (a null timer is done), else 0.
int TimerIsDone(const OSTimer* t);
// Progress 0..1 of the timer; 0 for a null timer, 1 once run out.
double TimerFrac(const OSTimer* t);
// Ticks left until the timer runs out; 0 for a null or run-out timer.
uint64_t TimerRemaining(const OSTimer* t);
// Now in seconds.
float NowInSeconds();

// Takes the next smoothed value with a window of n (1..30) samples; fatal when full.
SmoothedValue* NewSmoothedValue(int n);
// Pushes a sample into the window.
void SetSmoothedValue(SmoothedValue* s, float v);
// Average over the window (empty slots count as zeros); 0 for null.
float GetSmoothedValue(const SmoothedValue* s);
// Clears the window and restarts at slot 0.
void ZeroSmoothedValue(SmoothedValue* s);

// Test clock: while on, TimerNow returns a value that only TimerAdvanceManualClock moves.
void TimerUseManualClock(uint64_t start);
void TimerAdvanceManualClock(uint64_t ticks);
void TimerUseRealClock();
