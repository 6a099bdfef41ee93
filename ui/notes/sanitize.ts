// The allow-list sanitiser every note body passes, on the web view's own HTML parser.

import { ALLOWED_TAGS, DROPPED_TAGS } from './allowedTags';
import { isSanitizedForm } from './markupScan';

export { ALLOWED_TAGS, DROPPED_TAGS };

const TEXT_NODE = 3;
const ELEMENT_NODE = 1;

export function escapeHtmlText(text: string): string {
  return text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');
}

// Parses the markup as the body of a complete document, as the sanitiser and the plain text need.
export function parseBody(markup: string): HTMLElement {
  return new DOMParser().parseFromString(`<body>${markup}</body>`, 'text/html').body;
}

function convertChildren(node: Node): string {
  let out = '';
  for (const child of node.childNodes) out += convertNode(child);
  return out;
}

// SVG and MathML elements keep their own case ("svg", "script"), so they fall to the unwrap rule.
export function convertNode(node: Node): string {
  if (node.nodeType === TEXT_NODE) return escapeHtmlText(node.nodeValue ?? '');
  if (node.nodeType !== ELEMENT_NODE) return '';
  const name = node.nodeName;
  if (DROPPED_TAGS.has(name)) return '';
  const content = convertChildren(node);
  if (!ALLOWED_TAGS.has(name)) return content;
  if (name === 'BR') return '<br>';
  const tag = name.toLowerCase();
  return `<${tag}>${content}</${tag}>`;
}

// One inert document, reused: parsing into its body as a fragment builds the same tree as parsing a whole
// document per body, at a fraction of the cost. It comes from the parser without a doctype, so it is in
// quirks mode as such a document is (a table then stays inside an open paragraph).
let scratch: HTMLElement | null = null;

// Parses the markup into that body, hands it to `read`, and empties it again.
export function readParsedBody<T>(markup: string, read: (body: HTMLElement) => T): T {
  scratch ??= parseBody('');
  scratch.innerHTML = markup;
  const result = read(scratch);
  scratch.textContent = '';
  return result;
}

// The sanitiser's own algorithm, without the shortcut below.
export function sanitizeByParse(markup: string): string {
  if (markup === '') return '';
  return readParsedBody(markup, convertChildren);
}

export function sanitizeNoteHtml(markup: string): string {
  // Stored bodies are already in this form; the parse would give them back unchanged.
  return isSanitizedForm(markup) ? markup : sanitizeByParse(markup);
}
