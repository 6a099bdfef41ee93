// The note a window shows: loaded by id, reloaded on other pages' changes, saved on every change.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';

import { getNote, onNotesChanged, saveNote, WINDOW_SOURCE_ID } from '../notes/bridge';
import { changeTime } from '../notes/changeTime';
import { normalizeNote, type Note } from '../notes/model';
import { sanitizeNoteHtml } from '../notes/sanitize';
import { parseTagInput } from '../notes/text';
import { conflictCopy } from '../sync/merge';
import { caretOffset, placeCaret } from './caretOffset';
import { foldedRuns } from './foldedRuns';
import { blockLongParagraphs } from './lineBlocks';
import { LocalChanges, reloadWindow, type NoteField } from './localChanges';
import { NoteSaver } from './noteSaver';
import { tagTextOf } from './noteWindowRules';

export type NoteChange = Partial<Pick<Note, NoteField>>;

export interface StoredNote {
  note: Note | null;
  noteMissing: boolean;
  // Why the last save failed while it is tried again; null once the note is stored.
  saveFailure: string | null;
  tagText: string;
  // The tag field's text, saved as typed tags like any typing.
  typeTags: (text: string) => void;
  tagFieldRef: RefObject<HTMLInputElement | null>;
  editorRef: RefObject<HTMLDivElement | null>;
  // Changes when the editor must be made anew: a reload replaced its content, and its undo history
  // must not reach back into the content it replaced.
  editorKey: number;
  // The note as of the last change; the editor's typing since then is taken in by `currentNote`.
  latestNote: RefObject<Note | null>;
  currentNote: () => Note | null;
  // While set, neither changes nor the unload save reach the store.
  noteDeleted: RefObject<boolean>;
  updateNote: (change: NoteChange, immediate: boolean) => void;
  // The editor's content changed: costs nothing per key, the content is read when it is saved.
  editorChanged: () => void;
  // Saves the current note once the save on its way is answered, in place of a pending delayed save;
  // rejects as the save does.
  saveNow: () => Promise<void>;
  cancelSave: () => void;
}

function hasFocus(element: HTMLElement | null): boolean {
  return element !== null && element.contains(document.activeElement);
}

// The editor keeps the focus when its window goes to the back. There a new text takes the caret to its end,
// where typing goes on once the window is in front again.
function inFront(element: HTMLElement): boolean {
  return document.hasFocus() && hasFocus(element);
}

function isEmptyEditor(editor: HTMLElement): boolean {
  for (let child = editor.firstChild; child; child = child.nextSibling) {
    if (child.nodeType !== Node.TEXT_NODE || child.nodeValue !== '') return false;
  }
  return true;
}

function sameTags(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((tag, index) => tag === b[index]);
}

// Only the changed fields are normalised, so a change costs what it changes, not the whole note.
function withChange(current: Note, change: NoteChange, updatedAt: number): Note | null {
  const normalized = normalizeNote({ id: current.id, ...change });
  if (!normalized) return null;
  const fields = Object.keys(change) as NoteField[];
  const taken = Object.fromEntries(fields.map((field) => [field, normalized[field]])) as NoteChange;
  return { ...current, ...taken, updatedAt };
}

export function useStoredNote(id: string): StoredNote {
  const [note, setNote] = useState<Note | null>(null);
  const [noteMissing, setNoteMissing] = useState(false);
  const [saveFailure, setSaveFailure] = useState<string | null>(null);
  const [tagText, setTagText] = useState('');
  const [editorKey, setEditorKey] = useState(0);
  const editorRef = useRef<HTMLDivElement | null>(null);
  const tagFieldRef = useRef<HTMLInputElement | null>(null);
  const latestNote = useRef<Note | null>(null);
  const noteDeleted = useRef(false);
  const missing = useRef(false);
  const changes = useRef(new LocalChanges());
  // The time of the editor's latest change while it is not yet taken into `latestNote`.
  const editorChangedAt = useRef<number | null>(null);

  const show = useCallback((next: Note) => {
    latestNote.current = next;
    setNote(next);
  }, []);

  const currentNote = useCallback((): Note | null => {
    const current = latestNote.current;
    const changedAt = editorChangedAt.current;
    const editor = editorRef.current;
    if (!current || changedAt === null || !editor) return current;
    editorChangedAt.current = null;
    latestNote.current = { ...current, html: sanitizeNoteHtml(editor.innerHTML), updatedAt: changedAt };
    return latestNote.current;
  }, []);

  // The note passed holds every change so far; once this save is answered, all of them are stored.
  const send = useCallback((next: Note): Promise<void> => {
    const upTo = changes.current.saveSent(next.html);
    return saveNote(next).then(() => changes.current.saveAnswered(upTo));
  }, []);

  // The other writer's text, which this window's typing replaces, goes on as a note of its own. The copy
  // has the id the sync gives the same version, so the two ways of keeping it make one note.
  // Until the copy is stored, a reload that still finds the text stores it again, under the same id.
  const keepAsCopy = useCallback((stored: Note) => {
    saveNote(conflictCopy(stored)).then(
      () => changes.current.keptAsCopy(stored.html),
      () => undefined,
    );
  }, []);

  const saver = useRef<NoteSaver | null>(null);
  saver.current ??= new NoteSaver({
    take: () => currentNote(),
    send: (next) => send(next),
    mayStore: () => !noteDeleted.current,
    failed: setSaveFailure,
  });

  const cancelSave = useCallback(() => saver.current?.cancel(), []);
  const saveNow = useCallback(() => saver.current?.saveNow() ?? Promise.resolve(), []);

  const loadNote = useCallback(async () => {
    // Saves answered before the note is asked for are in its answer; later changes may not be.
    const askedAfter = changes.current.answeredUpTo;
    let stored: Note | null;
    try {
      stored = await getNote(id);
    } catch {
      return;
    }
    // A missing note stays missing for the page's life, even if it is stored later.
    if (missing.current) return;
    const local = currentNote();
    if (!stored) {
      if (!local) {
        missing.current = true;
        setNoteMissing(true);
      }
      return;
    }
    if (!local) {
      changes.current.textLoaded(stored.html);
      show(stored);
      setTagText(tagTextOf(stored.tags));
      return;
    }
    const stamp = changeTime(Math.max(stored.updatedAt, local.updatedAt));
    const { note: next, ahead, copyOf } = reloadWindow(stored, local, changes.current, askedAfter, stamp);
    if (copyOf && !noteDeleted.current) keepAsCopy(copyOf);
    // Only an editor with no typing the store lacks takes another text, so nothing typed is overwritten.
    const replaced = next.html !== local.html;
    const editor = editorRef.current;
    const caret = replaced && editor && inFront(editor) ? caretOffset(editor) : null;
    // At once: a key handled before the new editor is in place would go into the old one and be lost.
    flushSync(() => {
      show(next);
      // Typed tag text is given up only for tags changed elsewhere.
      if (!hasFocus(tagFieldRef.current) || !sameTags(next.tags, local.tags)) setTagText(tagTextOf(next.tags));
      if (replaced) setEditorKey((key) => key + 1);
    });
    if (caret !== null && editorRef.current) placeCaret(editorRef.current, caret);
    // A save already waiting stores the fields ahead with the rest.
    if (ahead.length > 0 && !noteDeleted.current && !saver.current?.pending()) {
      changes.current.record(ahead);
      saver.current?.changed(true);
    }
  }, [id, show, currentNote, keepAsCopy]);

  const updateNote = useCallback(
    (change: NoteChange, immediate: boolean) => {
      const current = currentNote();
      if (!current) return;
      const next = withChange(current, change, changeTime(current.updatedAt));
      if (!next) return;
      changes.current.record(Object.keys(change) as NoteField[]);
      show(next);
      saver.current?.changed(immediate);
    },
    [currentNote, show],
  );

  const editorChanged = useCallback(() => {
    const current = latestNote.current;
    if (!current) return;
    editorChangedAt.current = changeTime(editorChangedAt.current ?? current.updatedAt);
    changes.current.record(['html']);
    saver.current?.changed(false);
  }, []);

  const typeTags = useCallback(
    (text: string) => {
      setTagText(text);
      updateNote({ tags: parseTagInput(text) }, false);
    },
    [updateNote],
  );

  useEffect(() => {
    const reload = foldedRuns(loadNote);
    reload();
    const unsubscribe = onNotesChanged((source) => {
      if (source !== WINDOW_SOURCE_ID) reload();
    });
    const saveOnUnload = () => saver.current?.saveOnUnload();
    window.addEventListener('beforeunload', saveOnUnload);
    return () => {
      unsubscribe();
      window.removeEventListener('beforeunload', saveOnUnload);
      cancelSave();
    };
  }, [loadNote, cancelSave]);

  // Fills the editor after the first load, a new editor after a reload, and an empty one with text
  // that arrives later: an empty editor holds nothing typed that this could overwrite.
  useEffect(() => {
    if (!note) return;
    document.title = 'Quillet note';
    const editor = editorRef.current;
    if (editor && note.html !== '' && isEmptyEditor(editor)) {
      editor.innerHTML = note.html;
      blockLongParagraphs(editor);
    }
  }, [note, editorKey]);

  return {
    note,
    noteMissing,
    saveFailure,
    tagText,
    typeTags,
    tagFieldRef,
    editorRef,
    editorKey,
    latestNote,
    currentNote,
    noteDeleted,
    updateNote,
    editorChanged,
    saveNow,
    cancelSave,
  };
}
