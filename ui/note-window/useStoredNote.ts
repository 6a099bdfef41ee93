// The note a window shows: loaded by id, reloaded on other pages' changes, saved on every change.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';

import { listNotes, onNotesChanged, saveNote, WINDOW_SOURCE_ID } from '../notes/bridge';
import { changeTime } from '../notes/changeTime';
import { normalizeNote, type Note } from '../notes/model';
import { tagTextOf, TEXT_SAVE_DELAY_MS } from './noteWindowRules';

export type NoteChange = Partial<Omit<Note, 'id' | 'updatedAt'>>;

export interface StoredNote {
  note: Note | null;
  noteMissing: boolean;
  tagText: string;
  setTagText: (text: string) => void;
  editorRef: RefObject<HTMLDivElement | null>;
  latestNote: RefObject<Note | null>;
  // While set, neither changes nor the unload save reach the store.
  noteDeleted: RefObject<boolean>;
  updateNote: (change: NoteChange, immediate: boolean) => void;
  cancelSave: () => void;
}

// Saving failures during editing are not shown: the next change saves everything again.
function store(note: Note): void {
  saveNote(note).catch(() => undefined);
}

function hasFocus(element: HTMLElement): boolean {
  return element.contains(document.activeElement);
}

export function useStoredNote(id: string): StoredNote {
  const [note, setNote] = useState<Note | null>(null);
  const [noteMissing, setNoteMissing] = useState(false);
  const [tagText, setTagText] = useState('');
  const editorRef = useRef<HTMLDivElement | null>(null);
  const latestNote = useRef<Note | null>(null);
  const saveTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const noteDeleted = useRef(false);
  const missing = useRef(false);

  const show = useCallback((next: Note) => {
    latestNote.current = next;
    setNote(next);
  }, []);

  const cancelSave = useCallback(() => {
    clearTimeout(saveTimer.current);
    saveTimer.current = undefined;
  }, []);

  const loadNote = useCallback(async () => {
    let notes: Note[];
    try {
      notes = await listNotes();
    } catch {
      return;
    }
    // A missing note stays missing for the page's life, even if it is stored later.
    if (missing.current) return;
    const stored = notes.find((candidate) => candidate.id === id);
    if (!stored) {
      if (!latestNote.current) {
        missing.current = true;
        setNoteMissing(true);
      }
      return;
    }
    show(stored);
    setTagText(tagTextOf(stored.tags));
    // Rewriting a focused editor would move the caret and drop its undo.
    const editor = editorRef.current;
    if (editor && !hasFocus(editor)) editor.innerHTML = stored.html;
  }, [id, show]);

  const updateNote = useCallback(
    (change: NoteChange, immediate: boolean) => {
      const current = latestNote.current;
      if (!current) return;
      const next = normalizeNote({ ...current, ...change, updatedAt: changeTime(current.updatedAt) });
      if (!next) return;
      show(next);
      cancelSave();
      if (noteDeleted.current) return;
      if (immediate) store(next);
      else saveTimer.current = setTimeout(() => store(next), TEXT_SAVE_DELAY_MS);
    },
    [show, cancelSave],
  );

  useEffect(() => {
    void loadNote();
    const unsubscribe = onNotesChanged((source) => {
      if (source !== WINDOW_SOURCE_ID) void loadNote();
    });
    const saveOnUnload = () => {
      if (latestNote.current && !noteDeleted.current) store(latestNote.current);
    };
    window.addEventListener('beforeunload', saveOnUnload);
    return () => {
      unsubscribe();
      window.removeEventListener('beforeunload', saveOnUnload);
      cancelSave();
    };
  }, [loadNote, cancelSave]);

  // Fills the editor after the first load, and an empty one with text that arrives later: an empty
  // editor holds nothing typed that this could overwrite.
  useEffect(() => {
    if (!note) return;
    document.title = 'Quillet note';
    const editor = editorRef.current;
    if (editor && editor.innerHTML === '' && note.html !== '') editor.innerHTML = note.html;
  }, [note]);

  return {
    note,
    noteMissing,
    tagText,
    setTagText,
    editorRef,
    latestNote,
    noteDeleted,
    updateNote,
    cancelSave,
  };
}
