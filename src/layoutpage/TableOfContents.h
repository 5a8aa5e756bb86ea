#pragma once
// Tables of contents of the layout document: DIVs carrying the attribute
// "toc", filled from the headings (H1 to H4) among the direct children of
// the compose content, and numbered with the pages the headings fall on.
#include "docframe/docdb/PageTemplateCodec.h"

#include <QList>

#include <functional>

namespace mirevo {

namespace engine {
class Document;
class Element;
class RenderedDocument;
} // namespace engine

// Every contents DIV of `layout` gets one entry per heading child of
// `composeRoot`, in order: a paragraph indented by the heading's level with
// the heading's text and a "#" where its page number goes. Built as nodes,
// so the heading's text stays text whatever characters it holds.
void BuildTableOfContents(const engine::Element *composeRoot, engine::Document *layout);

// Empties every contents DIV of `layout`.
void ClearTableOfContents(engine::Document *layout);

// The page of each heading child of `layoutBody` (topOf gives a heading's
// top in document pixels) goes, in order, into the "num" spans of the
// contents DIVs, across all of them; spans beyond the headings keep their
// text.
void NumberTableOfContents(engine::Element *layoutBody, const QList<LayoutPage> &pages,
                           const std::function<int(engine::Element *)> &topOf);
// The same with the heading children and the contents DIVs already found.
void NumberTableOfContents(const QList<engine::Element *> &headings, const QList<engine::Element *> &contentsDivs,
                           const QList<LayoutPage> &pages, const std::function<int(engine::Element *)> &topOf);

// Whether an element is a heading the contents list (H1 to H4); and the
// heading children of layoutBody, in order.
bool IsContentsHeading(const engine::Element *e);
QList<engine::Element *> ContentsHeadings(const engine::Element *layoutBody);

// Whether an element is a contents DIV; and all of a document's, in order.
bool IsContentsDiv(const engine::Element *e);
QList<engine::Element *> ContentsDivs(engine::Document *doc);

// A heading's top in document pixels: its first line box, or its box when
// it has no line.
int HeadingTop(engine::RenderedDocument &rendered, engine::Element *heading);

} // namespace mirevo
