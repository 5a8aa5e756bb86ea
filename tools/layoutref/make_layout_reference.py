#!/usr/bin/env python3
"""Reference geometry for the layout conformance documents.

For every NAME.html in the given folder, lays the document out in Debian's
headless chromium at 1280x1024 and writes NAME.json beside it: the border box
(document coordinates) and the number of lines (of text or inline pictures) of every element that
has an id. The fixtures are committed; the tests need no browser.

Usage: make_layout_reference.py FONTS_CONF DOC_FOLDER [NAME ...]
FONTS_CONF is the tests' fontconfig file (build/tests/fonts.conf), so the
browser sees the same fonts as the tests.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 1280, 1024
FRAME = [0, 0]

# Measures before anything is added; the result goes into a PRE element the
# DOM dump carries out.
PROBE = r"""
<script>
(function () {
  function textLines(el) {
    var spans = [];
    var walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (var t = walker.nextNode(); t; t = walker.nextNode()) {
      var r = document.createRange();
      r.selectNodeContents(t);
      var rects = r.getClientRects();
      for (var i = 0; i < rects.length; ++i)
        if (rects[i].width > 0 && rects[i].height > 0)
          spans.push([rects[i].top, rects[i].bottom]);
    }
    var pictures = el.querySelectorAll('img');
    for (var k = 0; k < pictures.length; ++k) {
      var p = pictures[k].getBoundingClientRect();
      var pos = getComputedStyle(pictures[k]);
      if (pos.position != 'absolute' && pos.position != 'fixed' && pos.cssFloat == 'none'
          && pos.display.indexOf('inline') == 0 && p.height > 0)
        spans.push([p.top, p.bottom]);
    }
    spans.sort(function (a, b) { return a[0] - b[0]; });
    var lines = [];
    spans.forEach(function (s) {
      var mid = (s[0] + s[1]) / 2;
      for (var j = 0; j < lines.length; ++j)
        if (mid >= lines[j][0] && mid <= lines[j][1]) return;
      lines.push(s);
    });
    return lines.length;
  }
  var out = {viewport: [innerWidth, innerHeight], mode: document.compatMode, elements: {}};
  var els = document.querySelectorAll('[id]');
  for (var i = 0; i < els.length; ++i) {
    var el = els[i];
    var b = el.getBoundingClientRect();
    out.elements[el.id] = {x: +(b.left + scrollX).toFixed(2), y: +(b.top + scrollY).toFixed(2),
                           w: +b.width.toFixed(2), h: +b.height.toFixed(2), lines: textLines(el)};
  }
  var pre = document.createElement('pre');
  pre.id = 'layoutref-result';
  pre.textContent = JSON.stringify(out);
  document.documentElement.appendChild(pre);
})();
</script>
"""


def measure(chromium, fonts_conf, html_path):
    work = tempfile.mkdtemp(prefix='layoutref-')
    try:
        with open(html_path, encoding='utf-8') as f:
            text = f.read()
        page = os.path.join(work, 'page.html')
        with open(page, 'w', encoding='utf-8') as f:
            f.write(text + PROBE)
        env = dict(os.environ, FONTCONFIG_FILE=fonts_conf)
        # the window size counts the (hidden) browser frame: grow it until
        # the viewport is what we asked for
        args = [chromium, '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--hide-scrollbars', '--force-device-scale-factor=1',
                '--user-data-dir=' + os.path.join(work, 'profile'),
                '--window-size=%d,%d' % (WIDTH + FRAME[0], HEIGHT + FRAME[1]), '--dump-dom', 'file://' + page]
        res = subprocess.run(args, env=env, capture_output=True, text=True, timeout=120)
        m = re.search(r'<pre id="layoutref-result">(.*?)</pre>', res.stdout, re.S)
        if not m:
            raise RuntimeError('no result for %s: %s' % (html_path, res.stderr[-2000:]))
        raw = m.group(1).replace('&quot;', '"').replace('&lt;', '<').replace('&gt;', '>').replace('&amp;', '&')
        return json.loads(raw)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    fonts_conf, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    chromium = shutil.which('chromium')
    if not chromium:
        sys.exit('chromium is not installed (apt-get install chromium)')
    names = sys.argv[3:] or sorted(n[:-5] for n in os.listdir(folder) if n.endswith('.html'))
    for name in names:
        result = measure(chromium, fonts_conf, os.path.join(folder, name + '.html'))
        if result['viewport'] != [WIDTH, HEIGHT]:
            FRAME[0] = WIDTH + FRAME[0] - result['viewport'][0]
            FRAME[1] = HEIGHT + FRAME[1] - result['viewport'][1]
            result = measure(chromium, fonts_conf, os.path.join(folder, name + '.html'))
        if result['viewport'] != [WIDTH, HEIGHT]:
            raise RuntimeError('%s: viewport %s' % (name, result['viewport']))
        with open(os.path.join(folder, name + '.json'), 'w', encoding='utf-8') as f:
            json.dump(result, f, indent=1, sort_keys=True)
            f.write('\n')
        print(name, len(result['elements']), 'elements', result['mode'])


if __name__ == '__main__':
    main()
