// The bar's window actions: pin, collapse, close, export and delete, in their required order.
import { useCallback, useRef } from 'react';

import { exportNotesFile } from '../note-files/noteFile';
import { hasNativeHost } from '../host';
import { deleteNote, saveNote, setLayoutEntry, type Geometry } from '../notes/bridge';
import { noteTitle } from '../notes/text';
import type { PageDialog } from '../shell/usePageDialog';
import { currentWindow, resizeForCollapse } from './noteHostWindow';
import { exportFailureText, INITIAL_EXPANDED_HEIGHT } from './noteWindowRules';
import type { StoredNote } from './useStoredNote';
import { useGeometrySaving } from './useGeometrySaving';

export const DELETE_QUESTION = "Delete this note? This can't be undone.";

export interface WindowActions {
  togglePin: () => void;
  toggleCollapse: () => void;
  closeNote: () => Promise<void>;
  exportThisNote: () => Promise<void>;
  deleteThisNote: () => Promise<void>;
}

// Failures of window calls are not shown; the note's own value is saved all the same.
const ignore = () => undefined;

// Without the host the page stands in for the window.
function closePage(): void {
  window.close();
}

export function useWindowActions(id: string, stored: StoredNote, dialog: PageDialog): WindowActions {
  const { latestNote, noteDeleted, updateNote, cancelSave } = stored;
  const { confirm, showMessage } = dialog;
  const closing = useRef(false);
  const lastGeometry = useRef<Geometry | null>(null);
  const expandedHeight = useRef(INITIAL_EXPANDED_HEIGHT);
  useGeometrySaving(id, closing, lastGeometry);

  const togglePin = useCallback(() => {
    const current = latestNote.current;
    if (!current) return;
    const pinned = !current.pinned;
    updateNote({ pinned }, true);
    if (hasNativeHost()) currentWindow().then((win) => win.setAlwaysOnTop(pinned), ignore).catch(ignore);
  }, [latestNote, updateNote]);

  const toggleCollapse = useCallback(() => {
    const current = latestNote.current;
    if (!current) return;
    const collapsed = !current.collapsed;
    updateNote({ collapsed }, true);
    if (hasNativeHost()) resizeForCollapse(collapsed, expandedHeight).catch(ignore);
  }, [latestNote, updateNote]);

  // Save, then mark the entry closed, then close; a failure leaves the window open. Once a deletion
  // has started (a page that could not close itself stays), the note is not stored again.
  const closeNote = useCallback(async () => {
    closing.current = true;
    try {
      if (latestNote.current && !noteDeleted.current) await saveNote(latestNote.current);
      if (hasNativeHost() && lastGeometry.current) await setLayoutEntry(id, lastGeometry.current, false);
    } catch {
      return;
    }
    if (hasNativeHost()) await currentWindow().then((win) => win.closeWindow(), ignore).catch(ignore);
    else closePage();
  }, [id, latestNote, noteDeleted]);

  const exportThisNote = useCallback(async () => {
    const current = latestNote.current;
    if (!current) return;
    try {
      if (!noteDeleted.current) await saveNote(current);
      await exportNotesFile([current], noteTitle(current));
    } catch (failure) {
      await showMessage(exportFailureText(failure));
    }
  }, [latestNote, noteDeleted, showMessage]);

  // Nothing of this window may store the note once the deletion has started.
  const deleteThisNote = useCallback(async () => {
    const current = latestNote.current;
    if (!current || !(await confirm(DELETE_QUESTION))) return;
    closing.current = true;
    noteDeleted.current = true;
    cancelSave();
    try {
      await deleteNote(current.id);
    } catch {
      noteDeleted.current = false;
      return;
    }
    if (!hasNativeHost()) closePage();
  }, [latestNote, noteDeleted, cancelSave, confirm]);

  return { togglePin, toggleCollapse, closeNote, exportThisNote, deleteThisNote };
}
