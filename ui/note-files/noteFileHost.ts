// Moves note files between the page and the disk: through the host's file commands and dialogs, or
// without the host through a download and a file input.
import { hasNativeHost, hostInvoke, loadDialogModule, type InvokeArgs, type InvokeOptions } from '../host';
import type { Note } from '../notes/model';
import { baseName, exportFileBaseName } from './fileNames';
import { NoteFileError } from './noteFileError';
import { buildNoteFile, MAX_NOTE_FILE_BYTES, NOTE_FILE_EXTENSION } from './noteFileFormat';

export interface OpenedFile {
  name: string;
  bytes: Uint8Array;
}

export const NOTE_FILE_FILTER = { name: 'Quillet notes', extensions: [NOTE_FILE_EXTENSION] };

const DOT_EXTENSION = `.${NOTE_FILE_EXTENSION}`;
// Long enough for the browser to have started the download.
const REVOKE_DELAY_MS = 2000;

// The command primitive is part of the main bundle, so there is nothing further to load here.
export function invokeFileCommand<T = unknown>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  return hostInvoke<T>(cmd, args, options);
}

// The written path, or null when the user cancels; without the host, the suggested file name.
export async function exportNotesFile(
  notes: readonly Note[],
  fileNameText: string,
  title?: string,
): Promise<string | null> {
  const bytes = buildNoteFile(notes, title);
  const suggested = exportFileBaseName(fileNameText) + DOT_EXTENSION;
  if (!hasNativeHost()) {
    downloadBytes(bytes, suggested);
    return suggested;
  }
  const { saveFileDialog } = await loadDialogModule();
  const chosen = await saveFileDialog({ defaultPath: suggested, filters: [NOTE_FILE_FILTER] });
  if (!chosen) return null;
  const path = chosen.toLowerCase().endsWith(DOT_EXTENSION) ? chosen : chosen + DOT_EXTENSION;
  await invokeFileCommand('write_file_bytes', bytes, { headers: { 'x-path': encodeURIComponent(path) } });
  return path;
}

function downloadBytes(bytes: Uint8Array<ArrayBuffer>, fileName: string): void {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/zip' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), REVOKE_DELAY_MS);
}

export async function readNoteFileAt(path: string): Promise<OpenedFile> {
  const answer = await invokeFileCommand<ArrayBuffer>('read_file_bytes', { path });
  return { name: baseName(path), bytes: new Uint8Array(answer) };
}

// The chosen file, or null when none was chosen.
export async function pickNoteFile(): Promise<OpenedFile | null> {
  if (!hasNativeHost()) return pickInBrowser();
  const { openFileDialog } = await loadDialogModule();
  const chosen = await openFileDialog({ multiple: false, filters: [NOTE_FILE_FILTER] });
  return typeof chosen === 'string' ? readNoteFileAt(chosen) : null;
}

function pickInBrowser(): Promise<OpenedFile | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = DOT_EXTENSION;
    input.hidden = true;
    input.addEventListener('change', () => {
      input.remove();
      const file = input.files?.[0];
      if (!file) resolve(null);
      else if (file.size > MAX_NOTE_FILE_BYTES) reject(new NoteFileError('This file is too big to be a Quillet file.'));
      else file.arrayBuffer().then((buffer) => resolve({ name: file.name, bytes: new Uint8Array(buffer) }), reject);
    });
    // Browsers that report a dismissed chooser let the call end rather than wait for ever.
    input.addEventListener('cancel', () => {
      input.remove();
      resolve(null);
    });
    document.body.append(input);
    input.click();
  });
}

export async function takePendingOpen(): Promise<string[]> {
  if (!hasNativeHost()) return [];
  return invokeFileCommand<string[]>('take_pending_open');
}
