// The steps of an import that do not depend on the page: reading handed-over paths and
// preparing the dialog for one file.
import { listNotes } from '../notes/bridge';
import { failureText, READ_FAILED_TEXT } from './boardTexts';
import { baseName } from '../note-files/fileNames';
import { planImport, type ImportPlan } from '../note-files/importPlan';
import { parseNoteFile } from '../note-files/noteFileFormat';
import { readNoteFileAt, type OpenedFile } from '../note-files/noteFileHost';

export type ImportDialogState =
  | { kind: 'preview'; fileName: string; plan: ImportPlan; source: OpenedFile }
  | { kind: 'error'; fileName: string; message: string };

// A path that cannot be read still gets its dialog: empty bytes give the reader's own message.
export async function readPaths(paths: readonly string[]): Promise<OpenedFile[]> {
  const files: OpenedFile[] = [];
  for (const path of paths) {
    try {
      files.push(await readNoteFileAt(path));
    } catch {
      files.push({ name: baseName(path), bytes: new Uint8Array() });
    }
  }
  return files;
}

// Plans against the notes stored now, so ids taken in the meantime are given fresh ones.
export async function planFileImport(file: OpenedFile): Promise<ImportPlan> {
  const parsed = parseNoteFile(file.bytes);
  const stored = await listNotes();
  return planImport(parsed, stored.map((note) => note.id));
}

export async function prepareImport(file: OpenedFile): Promise<ImportDialogState> {
  try {
    return { kind: 'preview', fileName: file.name, plan: await planFileImport(file), source: file };
  } catch (failure) {
    return { kind: 'error', fileName: file.name, message: failureText(failure, READ_FAILED_TEXT) };
  }
}
