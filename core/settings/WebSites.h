// The web sites a deployment fills in: section "Web" of "QaStock.ini", one
// key per site, each value a scheme and host ("https://f10.example.com"),
// optionally with a path. No site is shipped: a key left out or empty reads
// as "", and every page built on it stays unopened (the browser refuses an
// address without a host, and the menu commands log one line).
//
// The keys: "F10Host" (company profile), "StockPoolHost" (stock pool, gets the
// account), "NewsHost", "ForumHost", "ArticleHost" (the stock information
// panel), "SoftwareSite" (the maker's site: login banner, exit page, the
// download window's banner, "官方网站"), "ServiceHost" (the online service
// page, gets the account), "HomePage" and "CustomSite" (menu pages).
#pragma once

#include <string>
#include <string_view>

namespace qa {

class TIniFile;

// The value as a site address: blanks around it and trailing '/' removed;
// "" unless it is an http or https address with a host and no blanks or
// control characters inside.
std::string WebSiteOf(std::string_view value);

// [Web] key of ini through WebSiteOf; a value that is set but not usable is
// logged (program log) and read as "".
std::string ReadWebSite(const TIniFile& ini, std::string_view key);

}  // namespace qa
