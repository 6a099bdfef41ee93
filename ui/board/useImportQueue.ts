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

export function useImportQueue(reloadNotes: () => Promise<void>, showToast: (text: string) => void): ImportQueue {
  const [dialog, setDialogState] = useState<ImportDialogState | null>(null);
  const shown = useRef<ImportDialogState | null>(null);
  const queue = useRef<OpenedFile[]>([]);
  // True from taking a file off the queue until the queue is found empty.
  const busy = useRef(false);
  const importing = useRef(false);

  const setDialog = useCallback((next: ImportDialogState | null) => {
    shown.current = next;
    setDialogState(next);
  }, []);

  const showNextImport = useCallback(async () => {
    const file = queue.current.shift();
    if (!file) {
      busy.current = false;
      return;
    }
    busy.current = true;
    setDialog(await prepareImport(file));
  }, [setDialog]);

  const queueImports = useCallback(
    (files: OpenedFile[]) => {
      queue.current.push(...files);
      if (!busy.current) void showNextImport();
    },
    [showNextImport],
  );

  const closeImportDialog = useCallback(() => {
    setDialog(null);
    void showNextImport();
  }, [setDialog, showNextImport]);

  const importPaths = useCallback(
    async (paths: readonly string[]) => queueImports(await readPaths(paths)),
    [queueImports],
  );

  // The open dialog's failure is shown at once, not through the queue, without a file name.
  // While it is shown the board is busy, so files arriving meanwhile wait for it to close; a file
  // whose preview came up while the open dialog was out is shown again after it.
  const pickImportFile = useCallback(async () => {
    try {
      const file = await pickNoteFile();
      if (file) queueImports([file]);
    } catch (failure) {
      const displaced = shown.current;
      if (displaced?.kind === 'preview') queue.current.unshift(displaced.source);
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
      // Closed by hand meanwhile: the dialog now shown belongs to the next file.
      if (shown.current === preview) closeImportDialog();
    } finally {
      importing.current = false;
    }
  }, [closeImportDialog, reloadNotes, showToast]);

  return { dialog, importPaths, pickImportFile, closeImportDialog, runImport };
}
