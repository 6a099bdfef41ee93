// The note file module: format, import planning and file input and output.
export { baseName, exportFileBaseName } from './fileNames';
export { isFiniteValue, validateImportedNote } from './importedNote';
export { planImport, type ImportItem, type ImportPlan } from './importPlan';
export { NoteFileError } from './noteFileError';
export {
  buildNoteFile,
  MAX_IMPORT_NOTES,
  MAX_NOTE_FILE_BYTES,
  NOTE_FILE_EXTENSION,
  NOTE_FILE_FORMAT,
  parseNoteFile,
  type NoteFileManifest,
  type ParsedNoteFile,
} from './noteFileFormat';
export {
  exportNotesFile,
  invokeFileCommand,
  NOTE_FILE_FILTER,
  pickNoteFile,
  readNoteFileAt,
  takePendingOpen,
  type OpenedFile,
} from './noteFileHost';
