// Opening, reopening and creating note windows from the board.
import {
  clampToMonitors,
  getLayout,
  listMonitors,
  listNotes,
  openLayoutIds,
  openNoteWindow,
  openNoteWindowAt,
  saveNote,
  type Geometry,
  type LayoutEntry,
  type WorkArea,
} from '../notes/bridge';
import { createNote, type Note } from '../notes/model';

// Only the four numbers go to the host, also when there is no work area to clamp to.
function placeFor(entry: LayoutEntry, areas: readonly WorkArea[]): Geometry {
  const { x, y, w, h } = clampToMonitors(entry, areas);
  return { x, y, w, h };
}

// One window after the other in the layout's order; the first failure ends the run.
// The notes are listed only when a window was open: on a large board that list costs as much as the
// board's own, and both come at start.
export async function reopenOpenNotes(): Promise<void> {
  const [layout, areas] = await Promise.all([getLayout(), listMonitors()]);
  if (!Object.values(layout).some((entry) => entry.open)) return;
  const notes = await listNotes();
  const byId = new Map(notes.map((note) => [note.id, note]));
  for (const id of openLayoutIds(layout, byId.keys())) {
    const note = byId.get(id);
    const entry = layout[id];
    if (note && entry) await openNoteWindowAt(note, placeFor(entry, areas));
  }
}

// A saved place is used whatever its `open` says; without one the host picks the place.
export async function openNoteFromBoard(note: Note): Promise<void> {
  const [layout, areas] = await Promise.all([getLayout(), listMonitors()]);
  const entry = layout[note.id];
  await openNoteWindowAt(note, entry ? placeFor(entry, areas) : undefined);
}

// A note that could not be stored gets no window.
export async function newNoteFromBoard(reloadNotes: () => Promise<void>): Promise<void> {
  const note = createNote();
  await saveNote(note);
  await reloadNotes();
  await openNoteWindow(note);
}
