// XMLParser: readers of one-value elements (an integer, a word, 1 to 4 floats) over the XML
// scanner. Each consumes the opening tag, the value token and the closing tag, and returns 1
// on success or 0 after printing why.
#pragma once

// Reads the first blank-separated word of element <tag> into dest (capacity destSize bytes,
// zero included); a word that does not fit fails the element.
int XMLParseString(const char* tag, char* dest, int destSize);
// Reads a decimal integer from element <tag> (12.9 reads as 12).
int XMLParseInt(const char* tag, int* dest);
// Reads count (1..4) comma-separated floats from element <tag>; a null tag accepts any tag.
int XMLParseFloats(const char* tag, float* dest, int count);
