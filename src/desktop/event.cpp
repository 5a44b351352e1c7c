/*
 * Key matching in which the left key alone picks the field compared.
 */
#include "desktop/event.h"

signed char TKey::operator==(TKey Key) const {
  if (Code != 0) return Code == Key.Code;
  return ExtCode == Key.ExtCode;
}
