// What a terminal sends, turned into inputs.
#pragma once
#include <string>

#include "platform/window/display.h"

namespace ui {

// Takes one input from the front of what a terminal sent. PR_INCOMPLETE:
// the front is the start of a sequence; with fFinal (nothing more came in
// time) a lone escape is the Esc key and an unfinished sequence is dropped.
enum PARSERESULT { PR_EMPTY, PR_INPUT, PR_INCOMPLETE };
PARSERESULT ParseTerminalInput(std::string& pending, INPUT* pin, bool fFinal);

}  // namespace ui
