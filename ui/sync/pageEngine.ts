// The board page's one sync engine; note windows and pages without the desktop host have none.
import { accountClient } from '../account/client';
import { hasNativeHost } from '../host';
import { deleteNote, listNotes, saveNote } from '../notes/bridge';
import { NotesSyncEngine } from './engine';

let pageEngine: NotesSyncEngine | null = null;

export function getNotesSyncEngine(): NotesSyncEngine | null {
  if (!hasNativeHost()) return null;
  pageEngine ??= new NotesSyncEngine({
    notes: { list: listNotes, save: saveNote, remove: deleteNote },
    account: accountClient,
    storage: window.localStorage,
  });
  return pageEngine;
}
