// The bar's window actions: pin, collapse, close, export and delete, in their required order.
import { useCallback, useRef } from 'react';

import { exportNotesFile } from '../note-files/noteFile';
import { hasNativeHost } from '../host';
import { deleteNote, setLayoutEntry, type Geometry } from '../notes/bridge';
import { noteTitle } from '../notes/text';
import { holdKeyboard } from '../shell/keyboardHold';
import type { PageDialog } from '../shell/usePageDialog';
import { currentWindow, resizeForCollapse, setInnerHeight } from './noteHostWindow';
import { COLLAPSED_HEIGHT, exportFailureText, INITIAL_EXPANDED_HEIGHT } from './noteWindowRules';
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
  const { latestNote, currentNote, saveNow, noteDeleted, updateNote, cancelSave } = stored;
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

  // A collapsed window is too low for a page dialog: it takes its expanded height while one is
  // shown. The returned function gives the height back, unless the note was expanded meanwhile.
  const makeRoomForDialog = useCallback(async (): Promise<() => void> => {
    if (!hasNativeHost() || !latestNote.current?.collapsed) return ignore;
    await setInnerHeight(expandedHeight.current).catch(ignore);
    return () => {
      if (latestNote.current?.collapsed) setInnerHeight(COLLAPSED_HEIGHT).catch(ignore);
    };
  }, [latestNote]);

  // The keys typed after the press that asks are the dialog's, also while the window grows to show it.
  const askWithRoom = useCallback(
    async <T,>(ask: () => Promise<T>): Promise<{ giveRoomBack: () => void; answer: Promise<T> }> => {
      const hold = holdKeyboard();
      try {
        const giveRoomBack = await makeRoomForDialog();
        return { giveRoomBack, answer: ask() };
      } finally {
        hold.release();
      }
    },
    [makeRoomForDialog],
  );

  // Save, then mark the entry closed, then close; a failure leaves the window open. Once a deletion
  // has started (a page that could not close itself stays), the note is not stored again.
  const closeNote = useCallback(async () => {
    closing.current = true;
    try {
      await saveNow();
      if (hasNativeHost() && lastGeometry.current) await setLayoutEntry(id, lastGeometry.current, false);
    } catch {
      return;
    }
    if (hasNativeHost()) await currentWindow().then((win) => win.closeWindow(), ignore).catch(ignore);
    else closePage();
  }, [id, saveNow]);

  const exportThisNote = useCallback(async () => {
    const current = currentNote();
    if (!current) return;
    try {
      await saveNow();
      await exportNotesFile([current], noteTitle(current));
    } catch (failure) {
      const { giveRoomBack, answer } = await askWithRoom(() => showMessage(exportFailureText(failure)));
      await answer;
      giveRoomBack();
    }
  }, [currentNote, saveNow, showMessage, askWithRoom]);

  // Nothing of this window may store the note once the deletion has started. A confirmed deletion
  // ends the window, so it keeps the room it took for the question unless the deletion fails.
  const deleteThisNote = useCallback(async () => {
    const current = latestNote.current;
    if (!current) return;
    const { giveRoomBack, answer } = await askWithRoom(() => confirm(DELETE_QUESTION));
    if (!(await answer)) return giveRoomBack();
    closing.current = true;
    noteDeleted.current = true;
    cancelSave();
    try {
      await deleteNote(current.id);
    } catch {
      noteDeleted.current = false;
      giveRoomBack();
      return;
    }
    if (!hasNativeHost()) closePage();
  }, [latestNote, noteDeleted, cancelSave, confirm, askWithRoom]);

  return { togglePin, toggleCollapse, closeNote, exportThisNote, deleteThisNote };
}
