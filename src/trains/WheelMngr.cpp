// WheelMngr: the wheel-set table, emptied each time a layout opens.
#include "WheelMngr.h"

#include <cstring>

WheelSet gWheelSetList[WHEEL_SET_MAX];
int gWheelSetCnt = 0;

void InitWheelMngr() {
  std::memset(gWheelSetList, 0, sizeof(gWheelSetList));
  gWheelSetCnt = 0;
}
