// A test-only page: the note file module built by Vite as the app builds it, for the browser test.
import * as noteFile from '../../../ui/note-files/noteFile.ts';

window.noteFile = noteFile;
document.body.dataset.ready = 'true';
