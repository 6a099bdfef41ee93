import type { Note } from '../notes/model';
import { PALETTE } from '../notes/model';
import { keepFocus } from './NoteToolbar';
import type { WindowActions } from './useWindowActions';

interface NoteBarProps {
  note: Note;
  // Empty while expanded.
  title: string;
  onColour: () => void;
  actions: WindowActions;
}

// The window's own title bar: a press on the bar or its title, not on a button, moves the window. The
// buttons show glyphs, so each is named by its title.
export function NoteBar({ note, title, onColour, actions }: NoteBarProps) {
  const pinTitle = note.pinned ? 'Unpin (stop keeping on top)' : 'Keep on top';
  const collapseTitle = note.collapsed ? 'Expand' : 'Collapse';
  return (
    <header className="note-bar" data-drag-region="" onMouseDown={keepFocus}>
      <button
        type="button"
        className={note.pinned ? 'ico on' : 'ico'}
        title={pinTitle}
        aria-label={pinTitle}
        onClick={actions.togglePin}
      >
        📌
      </button>
      <button type="button" className="ico" title="Colour" aria-label="Colour" onClick={onColour}>
        <span className="swatch" style={{ background: PALETTE[note.color].edge }} />
      </button>
      <div className="note-bar-title" data-drag-region="">
        {title}
      </div>
      <button
        type="button"
        className="ico"
        title={collapseTitle}
        aria-label={collapseTitle}
        onClick={actions.toggleCollapse}
      >
        {note.collapsed ? '▾' : '▴'}
      </button>
      <button
        type="button"
        className="ico"
        title="Export this note as a Quillet file…"
        aria-label="Export this note as a Quillet file…"
        onClick={() => void actions.exportThisNote()}
      >
        ⤓
      </button>
      <button
        type="button"
        className="ico"
        title="Delete note"
        aria-label="Delete note"
        onClick={() => void actions.deleteThisNote()}
      >
        <span className="mono-glyph">🗑</span>
      </button>
      <button
        type="button"
        className="ico"
        title="Close (the note is kept)"
        aria-label="Close (the note is kept)"
        onClick={() => void actions.closeNote()}
      >
        ✕
      </button>
    </header>
  );
}
