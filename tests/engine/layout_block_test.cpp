/*
 * Lays out a handful of documents that cover wrapping, right-to-left text, tables with spans,
 * floats, positioned boxes, generated content, images and physical units. Each source is printed
 * with its box dump to standard output. Nothing is compared, so only a crash or an error raised
 * during layout fails the test.
 */
#include "LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

TEST(LayoutBlock, Smoke)
{
    const char *cases[] = {
        "<body style='margin:0'><p style='margin:0;width:100px'>one two three four five six seven eight nine</p></body>",
        "<body dir=rtl style='margin:0'><p style='margin:0'>\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8 English \xde\x84\xde\xa6\xde\x90\xde\xb0</p></body>",
        "<body style='margin:0'><table id=t border=1 style='border-collapse:collapse' width=300><tr><td colspan=2>a</td><td rowspan=2>b</td></tr><tr><td>c</td><td width=100>d</td></tr></table></body>",
        "<body style='margin:0'><div style='float:left;width:50px;height:50px'></div><p style='margin:0'>text beside the float that wraps around</p><p style='clear:both;margin:0'>cleared</p></body>",
        "<body style='margin:0'><div style='position:relative;left:10px;top:5px;width:200px;height:100px'><span style='position:absolute;z-index:-1;width:100%;height:100%;top:0;left:0'></span><div style='position:absolute;left:20px;top:30px'>abs</div>x</div></body>",
        "<style>.m:before{content:attr(bval);margin-right:10pt}</style><body style='margin:0'><p class=m bval='1.' style='margin:0'>item</p><ul><li>one</li><li>two</li></ul></body>",
        "<body style='margin:0'><p style='margin:0'>a<img width=40 height=30>b<br>next</p><div style='width:1cm;height:2.54cm'></div></body>",
    };
    // Each case is laid out in its own object, so no state carries from one document to the next.
    for (const char *c : cases) {
        LaidOut l(QString::fromUtf8(c));
        // The HTML comes first so that each printed dump can be matched to its source.
        std::cout << c << "\n" << l.dump().toStdString() << "\n";
    }
}
