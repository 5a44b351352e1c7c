#pragma once
// Teletype output on the text screen of mode 3: characters in code page 866, '\n' ends a
// line (carriage return and line feed), the screen scrolls at the bottom.
void TextWrite(const char* cp866);
