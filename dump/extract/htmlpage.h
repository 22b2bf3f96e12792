// What every page of --html shares: its head, with the policy that lets it
// load nothing but the site's own files, and its end; and the names of the
// site's stylesheet and script, which stand in the folder of the extraction.
#pragma once
#include <string>
#include <string_view>

// No request leaves the site: images, sounds, the stylesheet and the script
// come from the site's own files, and nothing else is loaded or run.
constexpr char SZ_CONTENT_SECURITY_POLICY[] =
    "default-src 'none'; img-src 'self'; media-src 'self'; style-src 'self'; script-src 'self'; "
    "base-uri 'none'; form-action 'none'";
constexpr char SZ_SITE_CSS[] = "zorvi-site.css";
constexpr char SZ_SITE_JS[] = "zorvi-site.js";
constexpr char SZ_PAGE[] = "index.html";

// The start of a page up to its main element; strRoot is the way up to the
// folder of the extraction ("" or "../" repeated). The title is UTF-8.
void HtmlPageStart(std::string* ps, std::string_view strTitle, const std::string& strRoot, bool fScript);
void HtmlPageEnd(std::string* ps);

// The stylesheet and the script of the site.
extern const char szSiteCss[];
extern const char szSiteJs[];
