// The .quillet note file: a ZIP archive of a manifest and the notes as JSON.
import { strFromU8, strToU8, unzipSync, zipSync, type Unzipped } from 'fflate';

import { isJsonObject, type Note } from '../notes/model';
import { APP_VERSION } from '../shell/shell';
import { isFiniteValue, validateImportedNote } from './importedNote';
import { NoteFileError } from './noteFileError';

export const NOTE_FILE_FORMAT = 'quillet';
export const NOTE_FILE_EXTENSION = 'quillet';
export const MAX_IMPORT_NOTES = 5000;
export const MAX_NOTE_FILE_BYTES = 52_428_800;

export const MANIFEST_ENTRY = 'manifest.json';
export const NOTES_ENTRY = 'notes.json';

// DEFLATE level of both entries.
const LEVEL = 6;

export interface NoteFileManifest {
  format: string;
  version: number;
  minor: number;
  appVersion: string;
  createdAt: number;
  kind: 'note' | 'board';
  noteCount: number;
  title?: string;
}

export interface ParsedNoteFile {
  // As parsed, every key kept; only format and version have been checked.
  manifest: Record<string, unknown>;
  notes: Note[];
}

// A fixed entry time keeps the bytes of a file independent of when and where it was written.
// Local time, because ZIP stores a local date and time.
function entryTime(): Date {
  return new Date(2026, 0, 1, 0, 0, 0);
}

export function buildNoteFile(
  notes: readonly Note[],
  title?: string,
  createdAt: number = Date.now(),
): Uint8Array<ArrayBuffer> {
  if (notes.length === 0) throw new NoteFileError('There are no notes to export.');
  const manifest: NoteFileManifest = {
    format: NOTE_FILE_FORMAT,
    version: 1,
    minor: 0,
    appVersion: APP_VERSION,
    createdAt,
    kind: notes.length === 1 ? 'note' : 'board',
    noteCount: notes.length,
  };
  if (title) manifest.title = title;
  return zipSync(
    {
      [MANIFEST_ENTRY]: [strToU8(JSON.stringify(manifest, null, 1)), { level: LEVEL }],
      [NOTES_ENTRY]: [strToU8(JSON.stringify({ notes })), { level: LEVEL }],
    },
    { mtime: entryTime() },
  );
}

// Decoding is inside the check too: an entry can unpack to more text than a string may hold.
function parseJsonEntry(bytes: Uint8Array, message: string): unknown {
  try {
    return JSON.parse(strFromU8(bytes));
  } catch {
    throw new NoteFileError(message);
  }
}

// String() throws for a parsed object whose own toString key is not a function.
function asText(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

function newerVersionMessage(appVersion: unknown): string {
  const by = appVersion ? ` (${asText(appVersion).slice(0, 20)})` : '';
  return (
    `This file was made by a newer Quillet${by} and uses a format this version can't read. ` +
    'Update Quillet and try again.'
  );
}

function openArchive(bytes: Uint8Array): Unzipped {
  try {
    return unzipSync(bytes);
  } catch {
    throw new NoteFileError('This is not a Quillet file (it could not be opened as one).');
  }
}

// Reads and checks a whole note file; a file that fails any check yields nothing.
export function parseNoteFile(bytes: Uint8Array): ParsedNoteFile {
  if (bytes.length > MAX_NOTE_FILE_BYTES) throw new NoteFileError('This file is too big to be a Quillet file.');
  const entries = openArchive(bytes);

  const manifestBytes = entries[MANIFEST_ENTRY];
  if (manifestBytes === undefined) throw new NoteFileError('This is not a Quillet file (manifest is missing).');
  const manifest = parseJsonEntry(manifestBytes, 'This Quillet file is damaged (its manifest is unreadable).');
  if (!isJsonObject(manifest) || manifest.format !== NOTE_FILE_FORMAT) {
    throw new NoteFileError('This is not a Quillet file.');
  }
  const { version } = manifest;
  if (!isFiniteValue(version) || version < 1) throw new NoteFileError('This Quillet file has no valid version.');
  if (version > 1) throw new NoteFileError(newerVersionMessage(manifest.appVersion));

  const notesBytes = entries[NOTES_ENTRY];
  if (notesBytes === undefined) throw new NoteFileError('This Quillet file is damaged (the notes are missing).');
  const content = parseJsonEntry(notesBytes, 'This Quillet file is damaged (the notes are unreadable).');
  if (!isJsonObject(content) || !Array.isArray(content.notes)) {
    throw new NoteFileError('This Quillet file is damaged (no notes list).');
  }
  const raw: unknown[] = content.notes;
  if (raw.length === 0) throw new NoteFileError('This Quillet file has no notes in it.');
  if (raw.length > MAX_IMPORT_NOTES) throw new NoteFileError('This Quillet file has too many notes.');
  return { manifest, notes: raw.map((note, index) => validateImportedNote(note, index)) };
}
