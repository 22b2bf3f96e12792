// The three dialog templates, control by control: ids, classes, styles,
// positions, sizes and texts, and each dialog's style, place, size, caption
// and font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/user.h"

namespace {

// A marker recognised by its address, not its characters, so a row must use this constant itself
// and not a literal with the same wording.
constexpr const char* kAnyText = "<any text>";  // a text the template may choose, not empty

// The expected controls are kept in rgItem, whose size gives the expected count; the dialog member
// therefore ends in a null item pointer and a count of 0, which the test does not compare.
struct TemplateCase {
  std::vector<const char*> rgName;  // the names it is found by, case ignored
  DLGTEMPLATE dialog;               // rgItems and cItems unused
  std::vector<DLGITEMTEMPLATE> rgItem;
};

std::string Text(const char* psz) { return psz != nullptr ? psz : "<none>"; }

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Rows of controls must stand in the template's own order, because they are matched
// by index; the id -1 occurs three times in AboutDlg and could not tell its controls apart.
const std::vector<TemplateCase>& Cases() {
  static const std::vector<TemplateCase> s_rgCase = {
      {{"MainDlg", "MAINDLG"},
       {"MainDlg", 0x80CA0040, 7, 28, 207, 113, "Zorvi File Viewer", "Helv", 8, nullptr, 0},
       {
           {101, DLGC_LISTBOX, 0x50A00001, 7, 10, 73, 97, ""},
           {102, DLGC_BUTTON, 0x50010000, 84, 93, 35, 14, "File..."},
           {103, DLGC_BUTTON, 0x50010000, 126, 93, 33, 14, "More..."},
           {1, DLGC_BUTTON, 0x50010000, 165, 93, 34, 14, "Close"},
           {110, DLGC_STATIC, 0x50000000, 88, 7, 113, 9, ""},
           {111, DLGC_STATIC, 0x50000000, 88, 18, 113, 9, ""},
           {112, DLGC_STATIC, 0x50000000, 88, 29, 113, 9, ""},
           {113, DLGC_STATIC, 0x50000000, 88, 40, 113, 9, ""},
           {114, DLGC_STATIC, 0x50000000, 88, 51, 113, 9, ""},
           {115, DLGC_STATIC, 0x50000000, 88, 62, 113, 9, ""},
           {116, DLGC_STATIC, 0x50000000, 88, 73, 113, 9, ""},
           {117, DLGC_STATIC, 0x50000000, 7, 1, 73, 8, "Table Of Contents"},
       }},
      {{"AboutDlg", "ABOUTDLG"},
       {"AboutDlg", 0x80C800C0, 22, 17, 144, 70, "About the Sample", "Helv", 8, nullptr, 0},
       {
           {-1, DLGC_STATIC, 0x50020001, 0, 5, 143, 8, kAnyText},  // names the platform
           {-1, DLGC_STATIC, 0x50020001, 0, 14, 144, 8, "Zorvi File Viewer"},
           {-1, DLGC_STATIC, 0x50020001, 0, 34, 144, 8, "Version 0.01"},
           {1, DLGC_BUTTON, 0x50030001, 55, 50, 32, 14, "OK"},
       }},
      // No caption and no font of its own. The name field is a tab stop as
      // well, so that it takes the first focus.
      {{"DlgOpenBox", "DLGOPENBOX"},
       {"DlgOpenBox", 0x90400000, 25, 14, 183, 118, nullptr, nullptr, 0, nullptr, 0},
       {
           {101, DLGC_EDIT, 0x50810080, 45, 15, 130, 12, ""},
           {104, DLGC_STATIC, 0x50000000, 70, 34, 110, 9, "Path"},
           {102, DLGC_LISTBOX, 0x50B30003, 5, 34, 60, 74, ""},
           {103, DLGC_LISTBOX, 0x50A10003, 70, 50, 60, 58, ""},
           {1, DLGC_BUTTON, 0x50010001, 136, 61, 39, 14, "Ok"},
           {2, DLGC_BUTTON, 0x50010000, 136, 83, 40, 14, "Cancel"},
           {-1, DLGC_STATIC, 0x50000000, 5, 15, 40, 12, "Filename:"},
           {105, DLGC_STATIC, 0x50000001, 0, 2, 182, 10, "Open File"},
       }},
  };
  return s_rgCase;
}

TEST(DialogTemplates, EveryDialogAndControlAsDesigned) {
  for (const TemplateCase& c : Cases()) {
    const std::string strName = c.dialog.szName;
    const DLGTEMPLATE* t = FindDialogTemplate(1, c.rgName[0]);
    // The fatal form is needed because t is dereferenced below. It leaves the whole test, so the
    // dialogs after a missing one are not checked in that run.
    ASSERT_NE(t, nullptr) << strName;
    // Pointers are compared, so each spelling of the name must lead to the very same template and
    // not merely to an equal one.
    for (const char* pszName : c.rgName) EXPECT_EQ(FindDialogTemplate(1, pszName), t) << pszName;
    EXPECT_EQ(t->style, c.dialog.style) << strName;
    EXPECT_EQ(t->x, c.dialog.x) << strName;
    EXPECT_EQ(t->y, c.dialog.y) << strName;
    EXPECT_EQ(t->cx, c.dialog.cx) << strName;
    EXPECT_EQ(t->cy, c.dialog.cy) << strName;
    EXPECT_EQ(Text(t->szCaption), Text(c.dialog.szCaption)) << strName;
    EXPECT_EQ(Text(t->szFont), Text(c.dialog.szFont)) << strName;
    EXPECT_EQ(t->ptFont, c.dialog.ptFont) << strName;
    // This must hold before the loop, which indexes rgItems by the expected size: with 12 rows
    // wanted and fewer controls present it would read past the array.
    ASSERT_EQ(t->cItems, static_cast<int16_t>(c.rgItem.size())) << strName;
    for (size_t i = 0; i < c.rgItem.size(); ++i) {
      const DLGITEMTEMPLATE& want = c.rgItem[i];
      const DLGITEMTEMPLATE& have = t->rgItems[i];
      // The index tells apart controls that share an id; the OK button, for instance, is reported
      // as "AboutDlg control 3 (1)".
      const std::string strWhere = strName + " control " + std::to_string(i) + " (" + std::to_string(want.id) + ")";
      EXPECT_EQ(have.id, want.id) << strWhere;
      EXPECT_EQ(have.cls, want.cls) << strWhere;
      EXPECT_EQ(have.style, want.style) << strWhere;
      EXPECT_EQ(have.x, want.x) << strWhere;
      EXPECT_EQ(have.y, want.y) << strWhere;
      EXPECT_EQ(have.cx, want.cx) << strWhere;
      EXPECT_EQ(have.cy, want.cy) << strWhere;
      // An address comparison, true only for rows that use the marker; the null test in the next
      // line has to come before the first character is read.
      if (want.szText == kAnyText) {
        EXPECT_TRUE(have.szText != nullptr && have.szText[0] != '\0') << strWhere;
      } else {
        EXPECT_EQ(Text(have.szText), Text(want.szText)) << strWhere;
      }
    }
  }
}

}  // namespace
