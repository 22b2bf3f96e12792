// KERNEL services: procedure instances, counted.
#include "platform/kernel/kernel.h"

namespace {
int s_cProcInstances = 0;
}  // namespace

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance) {
  // Null is not counted, since FreeProcInstance skips it too.
  if (lpProc == nullptr) return nullptr;
  ++s_cProcInstances;
  return lpProc;
}

void FreeProcInstance(FARPROC lpProc) {
  // The count stops at 0: one make and two frees leave 0, not -1.
  if (lpProc != nullptr && s_cProcInstances > 0) --s_cProcInstances;
}

int ProcInstanceCount() { return s_cProcInstances; }
