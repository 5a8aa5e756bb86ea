#pragma once
// What the blog commands hand their scripts: the texts made from the
// frame's fields and the places of a script's text that the program fills
// in. Every value goes to a script as a request variable; the few
// replacements in a script's text insert only digits, the program's own
// data-folder path and keyword entries, each written as a PHP string
// literal, so nothing a user types becomes code.
#include <QString>

namespace mirevo {

// The category scheme of the Blogger entries.
inline constexpr const char *BloggerCategoryScheme = "http://www.blogger.com/atom/ns#";

// The code with the first occurrence of `what` (case-sensitive) replaced.
QString ReplaceFirst(const QString &code, const QString &what, const QString &with);

// The text as a PHP single-quoted string literal, quotes included, and
// as what goes between the quotes of one.
QString PhpStringLiteral(const QString &text);
QString PhpQuotedContent(const QString &text);

// The "keywords" variable: two blanks when there are none, else the text
// with every blank a comma ("history maldives" gives "history,maldives").
QString BlogKeywords(const QString &keywords);

// The Blogger script's category entries for the keywords, numbered from 0:
// "0 => $gdClient->newCategory('history', '<scheme>'),1 => ...". Items are
// separated by blanks, commas and line breaks; double quotes quote an item.
// Empty when there are no keywords.
QString BloggerCategoryEntries(const QString &keywords);
// The statement that takes the place of "[category]": empty without entries.
QString BloggerCategoryStatement(const QString &keywords);

// The document's text for posting: its plain text, without the title at
// its start (case-sensitive) and the line break after it.
QString BlogPostText(const QString &documentText, const QString &title);

// The blog's address as typed, made a web address: "https://" goes in
// front of a bare name; one typed with http:// or https:// is kept, but a
// plain http:// address is taken only for this machine (a password would
// cross the network in the clear). Trailing slashes go. Empty, with the
// reason in *problem, when it can't be used.
QString BlogBaseAddress(const QString &typed, QString *problem);

} // namespace mirevo
