/*
 * Spells the keywords in upper case, as WCNumber compares upper-cased words, in the order of enum
 * Keyword.
 */
#include "desktop/keywords.h"

const char* const WC[9] = {";", "TEXT", "ICON", "EDIT", "LINE", "X", "Y", "DX", "DY"};
