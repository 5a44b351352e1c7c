#pragma once
// The page's link: "?vessel=2&render" starts the desktop with the wine glass chosen and
// renders it at once. The other parameters are those of the batch renderer, without the
// leading dashes ("alfa=30", "light=100,200,-300,1.5", "threads=1"); the ones about its own
// files and output (output, png, quiet, help, version) are not for the page.
#include <string>
#include <string_view>

#include "app/renderoptions.h"

struct PageLink {
  RenderOptions Options;
  bool Render = false;  // render at once
};

// Reads a query string, with or without its '?', its names and values percent-encoded as
// browsers send them. False, with the reason in `why`, for a parameter that is unknown, not
// for the page, or has a wrong value.
bool ReadPageLink(std::string_view query, PageLink& link, std::string& why);
