import type { Note } from '../notes/model';
import { PALETTE } from '../notes/model';
import { holdFromPress } from '../shell/keyboardHold';
import { GlyphButton } from './GlyphButton';
import { keepFocus } from './NoteToolbar';
import type { WindowActions } from './useWindowActions';

interface NoteBarProps {
  note: Note;
  // Empty while expanded.
  title: string;
  // The mark of a failed save, shown in place of the title until the note is stored.
  unsaved: string | null;
  onColour: () => void;
  actions: WindowActions;
}

// The window's own title bar: a press on the bar or its title, not on a button, moves the window.
export function NoteBar({ note, title, unsaved, onColour, actions }: NoteBarProps) {
  return (
    <header className="note-bar" data-drag-region="" onMouseDown={keepFocus}>
      <GlyphButton
        className={note.pinned ? 'ico on' : 'ico'}
        title={note.pinned ? 'Unpin (stop keeping on top)' : 'Keep on top'}
        onClick={actions.togglePin}
      >
        📌
      </GlyphButton>
      <GlyphButton className="ico" title="Colour" onClick={onColour}>
        <span className="swatch" style={{ background: PALETTE[note.color].edge }} />
      </GlyphButton>
      {unsaved === null ? (
        <div className="note-bar-title" data-drag-region="">
          {title}
        </div>
      ) : (
        // In the bar, so it covers no text and moves nothing that is typed into.
        <div className="note-bar-title note-unsaved" data-drag-region="" role="status" title={unsaved}>
          {unsaved}
        </div>
      )}
      <GlyphButton className="ico" title={note.collapsed ? 'Expand' : 'Collapse'} onClick={actions.toggleCollapse}>
        {note.collapsed ? '▾' : '▴'}
      </GlyphButton>
      <GlyphButton
        className="ico"
        title="Export this note as a Quillet file…"
        onClick={() => void actions.exportThisNote()}
      >
        ⤓
      </GlyphButton>
      <GlyphButton
        className="ico"
        title="Delete note"
        onMouseDown={holdFromPress}
        onClick={() => void actions.deleteThisNote()}
      >
        <span className="mono-glyph">🗑</span>
      </GlyphButton>
      <GlyphButton className="ico" title="Close (the note is kept)" onClick={() => void actions.closeNote()}>
        ✕
      </GlyphButton>
    </header>
  );
}
