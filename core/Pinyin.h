// Pinyin initials of stock names, for finding a stock by typing the first
// letters of its name's reading: the name's initials (one letter per
// character) and the list of initial variants, which spells out every
// combination where a character has several readings.
//
// Chinese characters are read through their GB2312 codes: level-1 characters
// by code ranges, level-2 characters by a table of initials, and a small
// table of polyphone characters for the variants. Characters outside GB2312
// (GBK extensions, full-width digits, symbols) contribute nothing; ASCII
// characters above the blank stand for themselves.
//
// Pure functions over constant tables; safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace qa {

// One initial per character of the UTF-8 name, padded with blanks to at
// least 4 characters. Blanks and control characters are dropped. 行 reads
// "H" (as in 银行, bank).
std::string GetPinyinInitials(std::string_view name);
// The same over GBK bytes; a lead byte at the very end is dropped.
std::string GetPinyinInitialsGbk(std::string_view gbk);

// The possible initials of one character (its first one if `ch` holds more),
// the preferred reading first: "CZ" for 重, "Y" for 银, "a" for 'a'; empty
// for a blank, a control character or a character without an initial.
std::string GetCharInitials(std::string_view utf8_char);
// The same for one GBK character of one or two bytes.
std::string GetCharInitialsGbk(std::string_view gbk_char);

// Every combination of the initials of the name's characters (blanks and
// characters without initials skipped), comma-separated, at most 255
// characters. The first entry takes every character's first reading; each
// further reading of a character adds entries at the end of the list
// (重庆长安 gives "CQZA,ZQZA,CQCA,ZQCA"). Entries holding a comma, a double
// quote or a character at or below the blank are double-quoted.
std::string GetPinyinInitialVariants(std::string_view name);
// The same over GBK bytes (the first 255 bytes count).
std::string GetPinyinInitialVariantsGbk(std::string_view gbk);

}  // namespace qa
