// Timers and smoothed values: run-out at the tick after `end`, fractions, the clock, the
// moving averages and the table limits.
#include <gtest/gtest.h>

#include <chrono>

#include <time.h>
#include <unistd.h>

#include <vector>

#include "OSTimerUtils.h"
#include "TestSupport.h"

namespace {

constexpr uint64_t kClockStart = 5000000000ull;  // 5000 s: far from 0, like a real reading

// Manual clock and empty tables for each test; the real clock is back afterwards.
class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    TimerUseManualClock(kClockStart);
    InitOSTimerUtils();
  }
  void TearDown() override {
    TimerUseRealClock();
    InitOSTimerUtils();
  }
};

TEST_F(TimerTest, NewTimerStartsNowWithPeriodTruncatedToWholeTicks) {
  struct Case {
    float seconds;
    uint64_t period;
  };
  const Case cases[] = {
      {1.0f, 1000000}, {2.5f, 2500000}, {1.0f / 30.0f, 33333}, {0.0000015f, 1}, {0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    OSTimer* t = NewTimer(c.seconds);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->period, c.period);
    EXPECT_EQ(t->start, kClockStart);
    EXPECT_EQ(t->end, kClockStart + c.period);
  }
  EXPECT_EQ(gOSTimerCnt, 5);
}

TEST_F(TimerTest, FractionAndRunOutAroundTheEnd) {
  OSTimer* t = NewTimer(2.0f);  // 2,000,000 ticks
  struct Step {
    uint64_t elapsed;  // ticks since start
    double frac;
    int done;
    uint64_t remaining;
  };
  const Step steps[] = {
      {0, 0.0, 0, 2000000},       {500000, 0.25, 0, 1500000},
      {1000000, 0.5, 0, 1000000}, {1999999, 1999999.0 / 2000000.0, 0, 1},
      {2000000, 1.0, 0, 0},  // exactly at the end: still running, fraction 1
      {2000001, 1.0, 1, 0},  // one tick later: run out
      {9000000, 1.0, 1, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.elapsed);
    TimerUseManualClock(kClockStart + s.elapsed);
    EXPECT_EQ(TimerFrac(t), s.frac);
    EXPECT_EQ(TimerIsDone(t), s.done);
    EXPECT_EQ(TimerRemaining(t), s.remaining);
  }
}

TEST_F(TimerTest, StartTimerRestartsARunOutTimer) {
  OSTimer* t = NewTimer(1.0f);
  TimerAdvanceManualClock(3000000);
  ASSERT_EQ(TimerIsDone(t), 1);
  StartTimer(t);
  EXPECT_EQ(t->start, kClockStart + 3000000);
  EXPECT_EQ(t->end, kClockStart + 4000000);
  EXPECT_EQ(t->period, 1000000u);
  EXPECT_EQ(TimerIsDone(t), 0);
  EXPECT_EQ(TimerFrac(t), 0.0);
  TimerAdvanceManualClock(250000);
  EXPECT_EQ(TimerFrac(t), 0.25);
}

TEST_F(TimerTest, NullTimerIsDoneWithFractionZero) {
  EXPECT_EQ(TimerIsDone(nullptr), 1);
  EXPECT_EQ(TimerFrac(nullptr), 0.0);
  EXPECT_EQ(TimerRemaining(nullptr), 0u);
  StartTimer(nullptr);  // ignored
  EXPECT_EQ(gOSTimerCnt, 0);
}

TEST_F(TimerTest, NowInSecondsReadsTheClockInMicroseconds) {
  TimerUseManualClock(12500000);
  EXPECT_FLOAT_EQ(NowInSeconds(), 12.5f);
  EXPECT_EQ(TimerNow(), 12500000u);
  TimerAdvanceManualClock(250000);
  EXPECT_FLOAT_EQ(NowInSeconds(), 12.75f);
}

// When this test program was loaded, on the monotonic clock: the program's own start.
static const auto kProgramLoaded = std::chrono::steady_clock::now();

// The real clock is the monotonic wall clock counted from the program's start: it keeps
// running while the program sleeps, where a processor-time clock would stand nearly still,
// and it does not carry the machine's uptime, so its seconds stay fine-grained.
TEST_F(TimerTest, RealClockIsMonotonicWallTimeFromTheProgramsStart) {
  TimerUseRealClock();
  const double age =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramLoaded).count();
  EXPECT_NEAR(NowInSeconds(), age, 1.0);

  OSTimer* t = NewTimer(0.02f);
  EXPECT_EQ(TimerIsDone(t), 0);
  const uint64_t before = TimerNow();
  usleep(60000);
  const uint64_t after = TimerNow();
  EXPECT_GE(after - before, 60000u);
  EXPECT_EQ(TimerIsDone(t), 1);
  EXPECT_EQ(TimerFrac(t), 1.0);
}

// Opening layout after layout re-initialises the tables; it must never run out of records.
TEST_F(TimerTest, InitEmptiesBothTablesSoRepeatedLayoutsNeverExhaustThem) {
  for (int round = 0; round < 4; round++) {
    SCOPED_TRACE(round);
    InitOSTimerUtils();
    EXPECT_EQ(gOSTimerCnt, 0);
    EXPECT_EQ(gSmoothedValueCnt, 0);
    EXPECT_EQ(gOSTimer[OS_TIMER_MAX - 1].end, 0u);
    EXPECT_EQ(gSmoothedValue[SMOOTHED_VALUE_MAX - 1].count, 0);
    OSTimer* lastTimer = nullptr;
    for (int i = 0; i < OS_TIMER_MAX; i++) lastTimer = NewTimer(1.0f);
    SmoothedValue* lastValue = nullptr;
    for (int i = 0; i < SMOOTHED_VALUE_MAX; i++) lastValue = NewSmoothedValue(15);
    EXPECT_EQ(gOSTimerCnt, OS_TIMER_MAX);
    EXPECT_EQ(gSmoothedValueCnt, SMOOTHED_VALUE_MAX);
    EXPECT_EQ(lastTimer, &gOSTimer[OS_TIMER_MAX - 1]);
    EXPECT_EQ(lastValue, &gSmoothedValue[SMOOTHED_VALUE_MAX - 1]);
  }
}

TEST_F(TimerTest, RecordsAreHandedOutInTableOrder) {
  EXPECT_EQ(NewTimer(1.0f), &gOSTimer[0]);
  EXPECT_EQ(NewTimer(1.0f), &gOSTimer[1]);
  EXPECT_EQ(NewSmoothedValue(3), &gSmoothedValue[0]);
  EXPECT_EQ(NewSmoothedValue(3), &gSmoothedValue[1]);
}

class SmoothedValueTest : public TimerTest {};

TEST_F(SmoothedValueTest, ConstantSamplesFillTheWindowThenHold) {
  SmoothedValue* s = NewSmoothedValue(15);
  EXPECT_EQ(GetSmoothedValue(s), 0.0f);
  for (int k = 1; k <= 45; k++) {
    SCOPED_TRACE(k);
    SetSmoothedValue(s, 10.0f);
    const float expected = k <= 15 ? 10.0f * k / 15.0f : 10.0f;
    EXPECT_FLOAT_EQ(GetSmoothedValue(s), expected);
  }
}

// Varying samples: the average is that of the last `count` samples, older ones having left.
TEST_F(SmoothedValueTest, AverageCoversExactlyTheLastWindowOfSamples) {
  const int window = 4;
  SmoothedValue* s = NewSmoothedValue(window);
  const float samples[] = {3, -1, 8, 2, 7, 100, -50, 4, 0, 6, 1};
  std::vector<float> fed;
  for (float v : samples) {
    SetSmoothedValue(s, v);
    fed.push_back(v);
    float sum = 0;
    for (size_t i = fed.size() > window ? fed.size() - window : 0; i < fed.size(); i++)
      sum += fed[i];
    SCOPED_TRACE(fed.size());
    EXPECT_FLOAT_EQ(GetSmoothedValue(s), sum / window);
  }
}

TEST_F(SmoothedValueTest, ZeroClearsTheWindowAndRestartsAtSlotZero) {
  SmoothedValue* s = NewSmoothedValue(3);
  SetSmoothedValue(s, 9.0f);
  SetSmoothedValue(s, 9.0f);
  ASSERT_EQ(s->index, 2);
  ZeroSmoothedValue(s);
  EXPECT_EQ(GetSmoothedValue(s), 0.0f);
  EXPECT_EQ(s->index, 0);
  SetSmoothedValue(s, 6.0f);
  EXPECT_EQ(s->samples[0], 6.0f);
  EXPECT_EQ(s->index, 1);
  // The 9s are gone from the ring, not just from the sum: they never come back as the
  // window turns over.
  EXPECT_FLOAT_EQ(GetSmoothedValue(s), 2.0f);
  SetSmoothedValue(s, 0.0f);
  SetSmoothedValue(s, 0.0f);
  EXPECT_FLOAT_EQ(GetSmoothedValue(s), 2.0f);
  SetSmoothedValue(s, 0.0f);
  EXPECT_FLOAT_EQ(GetSmoothedValue(s), 0.0f);
}

TEST_F(SmoothedValueTest, NullPointersAreIgnored) {
  SetSmoothedValue(nullptr, 5.0f);
  ZeroSmoothedValue(nullptr);
  EXPECT_EQ(GetSmoothedValue(nullptr), 0.0f);
  EXPECT_EQ(gSmoothedValueCnt, 0);
}

// A window longer than the ring must not write into the next record.
TEST_F(SmoothedValueTest, OversizedWindowStaysInsideItsRecord) {
  SmoothedValue* big = NewSmoothedValue(100);
  SmoothedValue* next = NewSmoothedValue(2);
  SetSmoothedValue(next, 4.0f);
  for (int i = 0; i < 100; i++) SetSmoothedValue(big, 1.0f);
  EXPECT_FLOAT_EQ(GetSmoothedValue(next), 2.0f);
  EXPECT_EQ(next->count, 2);
  EXPECT_FLOAT_EQ(GetSmoothedValue(big), 1.0f);
}

TEST(TimerTablesDeathTest, FortyFirstTimerIsFatal) {
  EXPECT_EXIT(
      {
        StdoutToStderr();
        InitOSTimerUtils();
        for (int i = 0; i <= OS_TIMER_MAX; i++) NewTimer(1.0f);
      },
      testing::ExitedWithCode(1),
      "FATAL ERROR: AllocOSTimer\\(\\) allocation failure\\. Exiting\\.\\.\\.");
}

TEST(TimerTablesDeathTest, HundredFirstSmoothedValueIsFatal) {
  EXPECT_EXIT(
      {
        StdoutToStderr();
        InitOSTimerUtils();
        for (int i = 0; i <= SMOOTHED_VALUE_MAX; i++) NewSmoothedValue(15);
      },
      testing::ExitedWithCode(1),
      "FATAL ERROR: AllocSmoothedValue\\(\\) allocation failure\\. Exiting\\.\\.\\.");
}

}  // namespace
