export type ViewName = 'note' | 'board';

export interface Route {
  viewNoteId: string | null;
  view: ViewName;
}

// First `note` value of the query, decoded as URL search parameters ("+" is a space).
export function routeFromSearch(search: string): Route {
  const viewNoteId = new URLSearchParams(search).get('note');
  return { viewNoteId, view: viewNoteId ? 'note' : 'board' };
}
