import { describe, expect, it } from 'vitest';

import { convertNode, escapeHtmlText, sanitizeNoteHtml } from './sanitize';

const EVERY_ALLOWED =
  '<ul><li><em>e</em><u>u</u><s>s</s><strike>k</strike><del>d</del><span>n</span></li></ul><ol><li><i>i</i></li></ol>';

describe('sanitizeNoteHtml', () => {
  it.each([
    ['empty input', '', ''],
    ['attributes and a script', '<b onclick="steal()">Hi</b><script>steal()</script>', '<b>Hi</b>'],
    ['a link', '<a href="https://x.test">site</a>', 'site'],
    ['an image', 'a<img src="x" onerror="steal()">b', 'ab'],
    ['a font element', '<font color="red">red</font>', 'red'],
    ['a template', '<template><b>kept?</b></template>t', 't'],
    ['a style element', '<style>b{color:red}</style>s', 's'],
    ['an object', '<object><b>o</b></object>z', 'z'],
    ['a comment', 'a<!-- note -->b', 'ab'],
    ['nested blocks', '<div><p>one</p><div>two</div></div>', '<div><p>one</p><div>two</div></div>'],
    ['a self-closing line break', 'a<br/>b', 'a<br>b'],
    ['upper-case names', '<DIV><STRONG>x</STRONG></DIV>', '<div><strong>x</strong></div>'],
    ['every allowed element', EVERY_ALLOWED, EVERY_ALLOWED],
    ['styles and classes', '<span style="color:red" class="c">x</span>', '<span>x</span>'],
    ['special characters in text', 'a < b & "c" > d', 'a &lt; b &amp; "c" &gt; d'],
    ['a no-break space entity', 'a&nbsp;b&amp;c', 'a\u00a0b&amp;c'],
    ['an unclosed element', '<b>bold', '<b>bold</b>'],
    ['a table', '<table><tr><td>cell</td></tr></table>', 'cell'],
    ['end tags of the body and the document', 'x</body>y</html>z', 'xyz'],
  ])('handles %s', (_name, input, output) => {
    expect(sanitizeNoteHtml(input)).toBe(output);
  });

  it('leaves nothing of one body in the next', () => {
    expect(sanitizeNoteHtml('<b>one')).toBe('<b>one</b>');
    expect(sanitizeNoteHtml('two')).toBe('two');
  });

  it('is stable on its own output', () => {
    const once = sanitizeNoteHtml('<div>x &lt;y&gt; <b>z</b><br></div><p>&amp;</p>');
    expect(sanitizeNoteHtml(once)).toBe(once);
  });

  it('unwraps SVG elements, whose names keep their own case, and keeps their text escaped', () => {
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    const script = document.createElementNS('http://www.w3.org/2000/svg', 'script');
    script.textContent = 'alert("<x>")';
    svg.append(script, document.createTextNode('&'));
    expect(convertNode(svg)).toBe('alert("&lt;x&gt;")&amp;');
  });
});

describe('convertNode', () => {
  // Kept out of a parsed document: the test DOM would try to load the frame.
  it('drops an iframe with its content', () => {
    const frame = document.createElement('iframe');
    frame.append(document.createTextNode('inside'));
    expect(convertNode(frame)).toBe('');
  });
});

describe('escapeHtmlText', () => {
  it('escapes the ampersand first, then the angle brackets, nothing else', () => {
    expect(escapeHtmlText(`&lt; <a href='x'>"`)).toBe(`&amp;lt; &lt;a href='x'&gt;"`);
  });
});
