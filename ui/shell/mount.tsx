import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { BoardView } from '../board/BoardView';
import { NoteWindowView } from '../note-window/NoteWindowView';
import { routeFromSearch } from './routing';

// Routes once from the page address; a window keeps its view for its whole life.
export function mountApp(): void {
  const { viewNoteId, view } = routeFromSearch(window.location.search);
  document.documentElement.setAttribute('data-view', view);
  const container = document.getElementById('root');
  if (!container) throw new Error('The entry page has no #root element.');
  createRoot(container).render(
    <StrictMode>{viewNoteId ? <NoteWindowView id={viewNoteId} /> : <BoardView />}</StrictMode>,
  );
}
