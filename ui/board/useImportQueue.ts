// Files to import wait in a queue and get their dialog one at a time, in arrival order.
import { useCallback, useRef, useState } from 'react';

import { saveNote } from '../notes/bridge';
import { stampedNote } from '../notes/changeTime';
import { failureText, importedToast, READ_FAILED_TEXT } from './boardTexts';
import { planFileImport, prepareImport, readPaths, type ImportDialogState } from './importFiles';
import { pickNoteFile, type OpenedFile } from '../note-files/noteFileHost';

export interface ImportQueue {
  dialog: ImportDialogState | null;
  importPaths: (paths: readonly string[]) => Promise<void>;
  pickImportFile: () => Promise<void>;
  closeImportDialog: () => void;
  runImport: () => Promise<void>;
}

// A file waits to be prepared when its turn comes; a dialog pushed back by the open panel's
// failure waits as it was.
type Waiting = { file: OpenedFile } | { dialog: ImportDialogState };

export function useImportQueue(reloadNotes: () => Promise<void>, showToast: (text: string) => void): ImportQueue {
  const [dialog, setDialogState] = useState<ImportDialogState | null>(null);
  const shown = useRef<ImportDialogState | null>(null);
  const queue = useRef<Waiting[]>([]);
  // True from taking a file off the queue until the queue is found empty.
  const busy = useRef(false);
  const preparing = useRef(false);
  const importing = useRef(false);

  const setDialog = useCallback((next: ImportDialogState | null) => {
    shown.current = next;
    setDialogState(next);
  }, []);

  const showNextImport = useCallback(async () => {
    const next = queue.current.shift();
    if (!next) {
      busy.current = false;
      return;
    }
    busy.current = true;
    if ('dialog' in next) {
      setDialog(next.dialog);
      return;
    }
    preparing.current = true;
    const prepared = await prepareImport(next.file);
    preparing.current = false;
    // The open panel's failure came up meanwhile: this file's dialog comes right after it.
    if (shown.current) queue.current.unshift({ dialog: prepared });
    else setDialog(prepared);
  }, [setDialog]);

  const queueImports = useCallback(
    (files: OpenedFile[]) => {
      queue.current.push(...files.map((file) => ({ file })));
      if (!busy.current) void showNextImport();
    },
    [showNextImport],
  );

  // A dialog still being prepared shows itself when it is ready.
  const closeImportDialog = useCallback(() => {
    setDialog(null);
    if (!preparing.current) void showNextImport();
  }, [setDialog, showNextImport]);

  const importPaths = useCallback(
    async (paths: readonly string[]) => queueImports(await readPaths(paths)),
    [queueImports],
  );

  // The open panel's failure is shown at once, not through the queue, without a file name. The
  // dialog it covers waits at the head of the queue; while it is shown the board is busy, so
  // files arriving meanwhile wait for it to close.
  const pickImportFile = useCallback(async () => {
    try {
      const file = await pickNoteFile();
      if (file) queueImports([file]);
    } catch (failure) {
      if (shown.current) queue.current.unshift({ dialog: shown.current });
      busy.current = true;
      setDialog({ kind: 'error', fileName: '', message: failureText(failure, READ_FAILED_TEXT) });
    }
  }, [queueImports, setDialog]);

  // A failure is left to the caller: the preview stays, and notes saved before it stay saved.
  // A second press while one import runs would save every note again as a copy, so it is ignored.
  const runImport = useCallback(async () => {
    const preview = shown.current;
    if (preview?.kind !== 'preview' || importing.current) return;
    importing.current = true;
    try {
      const plan = await planFileImport(preview.source);
      for (const item of plan.items) await saveNote(stampedNote(item.note));
      await reloadNotes();
      showToast(importedToast(plan.count));
      if (shown.current === preview) closeImportDialog();
      // Covered meanwhile by the open panel's failure: done, so it is not shown again.
      else queue.current = queue.current.filter((waiting) => !('dialog' in waiting && waiting.dialog === preview));
    } finally {
      importing.current = false;
    }
  }, [closeImportDialog, reloadNotes, showToast]);

  return { dialog, importPaths, pickImportFile, closeImportDialog, runImport };
}
