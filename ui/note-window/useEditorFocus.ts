// A note window is ready to type into: its editor has the caret once the note is shown and once a reload
// has made the editor anew, and keys that arrive while nothing has the focus go into the editor instead
// of nowhere. The view delivers a click and the keys typed after it through separate queues, so on a
// loaded machine the keys can come first.
// A press on the empty body below the text and the checklist puts the caret at the end of the text.
import { useEffect, useRef, type MouseEvent, type RefObject } from 'react';

import { announceTakingKeys } from '../host';
import type { Note } from '../notes/model';
import { keyboardHeld } from '../shell/keyboardHold';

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
  const announced = useRef(false);

  useEffect(() => {
    const editor = editorRef.current;
    if (!note || !editor) return;
    if (placedFor.current !== editorKey && !note.collapsed) {
      placedFor.current = editorKey;
      if (nothingFocused() && !keyboardHeld()) caretAtEnd(editor);
    }
    // The keys typed since the press that opened this window come next, and the key routing below is
    // in place for them: both effects run before the page's next task.
    if (!announced.current) {
      announced.current = true;
      announceTakingKeys();
    }
  }, [editorRef, note, editorKey]);

  useEffect(() => {
    // Focus moved during the key's own keydown takes the key's text where it moved. Keys typed while a
    // dialog is up are the dialog's.
    const routeKey = (event: KeyboardEvent) => {
      const editor = editorRef.current;
      if (!editor || editor.closest('[hidden]') || keyboardHeld() || !nothingFocused() || !typesText(event)) return;
      caretAtEnd(editor);
    };
    document.addEventListener('keydown', routeKey, true);
    return () => document.removeEventListener('keydown', routeKey, true);
  }, [editorRef]);
}

// For presses on the note's body. Only a press on the body itself reaches here as its own target: in pen and
// eraser mode the ink layer takes every press, and the editor and the checklist keep theirs.
export function caretOnBodyPress(event: MouseEvent<HTMLElement>, editor: HTMLElement | null): void {
  const content = editor?.parentElement;
  const body = event.currentTarget;
  if (!editor || !content || event.button !== 0) return;
  if (event.target !== body && event.target !== content) return;
  // A press on the body's scrollbar stays the scrollbar's.
  if (event.clientX - body.getBoundingClientRect().left >= body.clientWidth) return;
  const laidOut = Array.from(content.children).filter((child) => !(child instanceof HTMLCanvasElement));
  const contentBottom = Math.max(...laidOut.map((child) => child.getBoundingClientRect().bottom));
  if (event.clientY < contentBottom) return;
  // Before the press takes the focus to nothing.
  event.preventDefault();
  caretAtEnd(editor);
}
