// A note window is ready to type into: its editor has the caret once the note is shown and once a reload
// has made the editor anew, and keys that arrive while nothing has the focus go into the editor instead
// of nowhere. The view delivers a click
// and the keys typed after it through separate queues, so on a loaded machine the keys can come first.
import { useEffect, useRef, type RefObject } from 'react';

import type { Note } from '../notes/model';

function nothingFocused(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement;
}

function caretAtEnd(editor: HTMLElement): void {
  editor.focus();
  const selection = window.getSelection();
  if (!selection) return;
  selection.selectAllChildren(editor);
  selection.collapseToEnd();
}

// A key that types or edits text, as opposed to a shortcut or a key that only moves.
function typesText(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return false;
  return event.key.length === 1 || event.key === 'Enter' || event.key === 'Backspace' || event.key === 'Delete';
}

export function useEditorFocus(editorRef: RefObject<HTMLElement | null>, note: Note | null, editorKey: number): void {
  const placedFor = useRef<number | null>(null);

  useEffect(() => {
    const editor = editorRef.current;
    if (placedFor.current === editorKey || !note || !editor || note.collapsed) return;
    placedFor.current = editorKey;
    if (nothingFocused()) caretAtEnd(editor);
  }, [editorRef, note, editorKey]);

  useEffect(() => {
    // Focus moved during the key's own keydown takes the key's text where it moved.
    const routeKey = (event: KeyboardEvent) => {
      const editor = editorRef.current;
      if (!editor || editor.closest('[hidden]') || !nothingFocused() || !typesText(event)) return;
      caretAtEnd(editor);
    };
    document.addEventListener('keydown', routeKey, true);
    return () => document.removeEventListener('keydown', routeKey, true);
  }, [editorRef]);
}
