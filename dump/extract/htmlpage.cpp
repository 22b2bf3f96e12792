// The head and end of the pages.
#include "dump/extract/htmlpage.h"

#include "dump/extract/htmltext.h"

// Leaves the body open: the caller adds its header and opens the main element itself. strRoot goes
// before the stylesheet and script names, so pages at different depths share one copy.
void HtmlPageStart(std::string* ps, std::string_view strTitle, const std::string& strRoot, bool fScript) {
  *ps += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  *ps += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  *ps += SZ_CONTENT_SECURITY_POLICY;
  *ps += "\">\n<meta name=\"referrer\" content=\"no-referrer\">\n";
  *ps += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  HtmlAppendUtf8(ps, strTitle);
  *ps += "</title>\n<link rel=\"stylesheet\" href=\"" + strRoot + SZ_SITE_CSS + "\">\n";
  if (fScript) *ps += "<script src=\"" + strRoot + SZ_SITE_JS + "\" defer></script>\n";
  *ps += "</head>\n<body>\n";
}

// Closes the main element that the caller opened, so it must come last.
void HtmlPageEnd(std::string* ps) { *ps += "</main>\n</body>\n</html>\n"; }
