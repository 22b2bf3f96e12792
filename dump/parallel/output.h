// The output of a run. The outputs of the items go out in the items' order,
// so that they are the same however many workers make them. Only the item
// at the head of the order writes; the others hold their output back within
// a bound, and wait their turn when it is reached, so that memory stays
// bounded by the images being reported plus the output held back.
// Diagnostics and the progress line go to standard error, the line cleared
// before anything else is written where it shows.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Writes all of str to fd, again after an interruption; gives whether all
// of it was written (when not, errno says why).
bool WriteText(int fd, std::string_view str);
// The message for a failed write of the output, of errno iErr: none when
// the reader went away (zorvi-dump ... | head), which ends a run quietly as
// it ends grep; any other failure, a full disk first, is told.
std::string OutputWriteFailure(int iErr);

class OrderedOutput {
 public:
  // cbHoldPerItem: the output an item in progress holds back before it
  // waits for its turn; cbHoldFinished: the output of finished items,
  // together, past which an item that finishes waits until its own is out.
  OrderedOutput(int fdOut, int fdErr, size_t cbHoldPerItem, size_t cbHoldFinished);
  ~OrderedOutput();
  OrderedOutput(const OrderedOutput&) = delete;
  OrderedOutput& operator=(const OrderedOutput&) = delete;

  // Before every item: the text that leads them all (a header row).
  void Begin(std::string_view str);
  // Hands on the output *ps made so far for item iItem, which is emptied
  // when it goes out: at once at the head, otherwise once it has passed its
  // bound, after waiting for the head.
  void Piece(size_t iItem, std::string* ps);
  // Ends item iItem with the rest of its output.
  void Done(size_t iItem, std::string* ps);
  // After every item: the text that follows them all, then every byte out.
  void Finish(std::string_view str);
  // The errno of a failed write of the output, or 0. Once a write has
  // failed, no more output is written.
  int WriteError() const;

  void Diagnostic(std::string_view str);
  // Draws strLine as the progress line, in place (cut to the width of the
  // terminal, as a line that wraps could not be redrawn).
  void ShowProgress(std::string_view strLine);
  void ClearProgress();

 private:
  struct STATE;
  std::unique_ptr<STATE> m_pState;
};
