// The caret as a count of the text's characters before it: it survives the editor being made anew with
// another text, where no node of the old one is left to point into.

export function caretOffset(editor: HTMLElement): number | null {
  const selection = window.getSelection();
  if (!selection?.focusNode || !editor.contains(selection.focusNode)) return null;
  const before = document.createRange();
  before.setStart(editor, 0);
  before.setEnd(selection.focusNode, selection.focusOffset);
  return before.toString().length;
}

// Past the end of the text the caret goes to its end.
export function placeCaret(editor: HTMLElement, offset: number): void {
  editor.focus();
  const selection = window.getSelection();
  if (!selection) return;
  const texts = document.createTreeWalker(editor, NodeFilter.SHOW_TEXT);
  let left = offset;
  for (let node = texts.nextNode(); node; node = texts.nextNode()) {
    const length = node.nodeValue?.length ?? 0;
    if (left <= length) {
      selection.collapse(node, left);
      return;
    }
    left -= length;
  }
  selection.selectAllChildren(editor);
  selection.collapseToEnd();
}
