// Finding what is to be reported: the files named, and the movies found in
// folders.
#pragma once
#include <string>
#include <vector>

#include "dump/item/item.h"

struct DUMPOPTIONS;
class WorkPool;

// Appends the items of the operands, those of the command line and then
// those of the lists of paths: files as given; with fRecursive, the files
// under each folder operand, sorted by path, the folder of --extract left
// out wherever the walk meets it, as is a folder operand in it, and the
// regular files of the lists taken as the walk takes those it finds (by
// content, or by name), but for those in the folder of --extract. A folder that
// cannot be read is an ITEM_BAD_FOLDER item, and a diagnostic is added to
// *pstrDiag, as for a list that cannot be read. "-" on the command line is standard
// input; in a list it is a file of that name. The walks borrow the workers
// of ppool before its start (null: of a pool of their own).
void ScanOperands(const DUMPOPTIONS& opt, std::vector<DUMPITEM>* prgItems, std::string* pstrDiag,
                  SCANTALLY* ptally = nullptr, WorkPool* ppool = nullptr);
// True when the scan of the operands may meet the file at strPath or the
// files beside it: it lies under a folder walked, or a list of paths may
// name such a folder.
bool ScanMayMeet(const DUMPOPTIONS& opt, const std::string& strPath);
