// The note file module's own refusals: their messages are written for the user and shown unchanged.
export class NoteFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'NoteFileError';
  }
}
