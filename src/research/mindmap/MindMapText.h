#pragma once
#include <QString>

namespace mirevo {

// Texts of the mind map: the page that draws it, the map XML it is given
// and the text it hands back.

// Name of the page in the script store.
inline constexpr const char *MindMapScriptName = "wmp";
// What the page wraps the escaped map XML in when it hands it back.
inline constexpr int MindMapTextHead = 37;
inline constexpr int MindMapTextTail = 5;

// s as a JavaScript string literal in single quotes that reads back as s
// whatever it holds: quotes, backslashes, line breaks, "</script>",
// characters outside ASCII (the literal itself is ASCII).
QString JavaScriptStringLiteral(const QString &s);

// The page of `script` with the map XML in it: the first line holding
// "mapXml" becomes "var mapXml = <the XML as a literal>;"; the lines are
// joined with CR LF.
QString InjectMindMapXml(const QString &script, const QString &mapXml);
// The same with the script "wmp" of the script store; false (page empty)
// when the store or the script is missing.
bool InjectMindMapXml(const QString &mapXml, QString &page);

// Entities of the text the page hands back, each read once from left to
// right: "&amp;" "&lt;" "&gt;" "&quot;", and "<br />" CR LF as CR LF.
QString UnescapeMindMapText(const QString &text);
// The map XML in the text of the page's "magic" element: the text less
// its head and tail, unescaped; empty when it is too short to hold any.
QString MindMapXmlFromText(const QString &text);

// A map of one central topic named `title` ("Main Topic" when empty).
QString DefaultMindMapXml(const QString &title);

} // namespace mirevo
