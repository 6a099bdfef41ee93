// Long runs of lines as one block each. WebKit lays out a whole paragraph again on every key typed
// into it, so a note of thousands of lines joined by line breaks costs a full layout per key (about
// 0.2 s per key at 1 MB); one block per line costs only the line. The text shows the same either way.
import { plainTextToHtml } from './noteWindowRules';

// Below this many lines in one paragraph the layout per key is too small to matter, and the note
// keeps its markup as it was.
export const LONG_PARAGRAPH_LINES = 200;

const BLOCKS: ReadonlySet<string> = new Set(['DIV', 'P', 'UL', 'OL', 'LI']);

function isBlock(node: Node): boolean {
  return node.nodeType === Node.ELEMENT_NODE && BLOCKS.has(node.nodeName);
}

function topLevelBreaks(root: HTMLElement): number {
  let count = 0;
  for (let child = root.firstChild; child; child = child.nextSibling) if (child.nodeName === 'BR') count += 1;
  return count;
}

// Puts each line of the root's own long paragraphs into a block of its own; blocks stay as they are.
export function blockLongParagraphs(root: HTMLElement): void {
  if (topLevelBreaks(root) < LONG_PARAGRAPH_LINES) return;
  const document = root.ownerDocument;
  const out = document.createDocumentFragment();
  let line: Node[] = [];
  const endLine = (ended: boolean) => {
    if (line.length === 0 && !ended) return;
    const block = document.createElement('div');
    if (line.length === 0) block.append(document.createElement('br'));
    else block.append(...line);
    out.append(block);
    line = [];
  };
  for (const child of [...root.childNodes]) {
    if (child.nodeName === 'BR') endLine(true);
    else if (isBlock(child)) {
      endLine(false);
      out.append(child);
    } else line.push(child);
  }
  endLine(false);
  root.replaceChildren(out);
}

// A block's first and last spaces and all but the last of a run would collapse away: they are kept as
// no-break spaces, as typing keeps them.
function keptSpaces(markup: string): string {
  return markup.replace(/^ | $| (?= )/g, '&#160;');
}

// Pasted plain text: line breaks as the markup of a short paste, one block per line for a long one.
export function pastedTextMarkup(text: string): string {
  const lines = text.split('\n');
  if (lines.length <= LONG_PARAGRAPH_LINES) return plainTextToHtml(text);
  return lines.map((line) => `<div>${line === '' ? '<br>' : keptSpaces(plainTextToHtml(line))}</div>`).join('');
}
