import { memo } from 'react';

import { InkThumbnail } from '../note-window/InkThumbnail';
import { DARK_COLOR } from '../note-window/noteWindowRules';
import { PALETTE, PALETTE_KEYS, type Note, type PaletteKey } from '../notes/model';
import { holdFromPress } from '../shell/keyboardHold';
import { cardView } from './cardContent';

const THUMB_WIDTH = 200;
const THUMB_HEIGHT = 70;

// One style object per colour, shared by every card of that colour.
const CARD_STYLES = Object.fromEntries(
  PALETTE_KEYS.map((key) => [key, { background: PALETTE[key].bg, borderColor: PALETTE[key].edge }]),
) as Record<PaletteKey, { background: string; borderColor: string }>;

export interface NoteCardProps {
  note: Note;
  onOpen: (note: Note) => void;
  onDelete: (note: Note) => void;
}

export const NoteCard = memo(function NoteCard({ note, onOpen, onDelete }: NoteCardProps) {
  const { title, excerpt, checkLines, checkSummary, tags } = cardView(note);
  return (
    <article
      className={note.color === DARK_COLOR ? 'card card-dark' : 'card'}
      style={CARD_STYLES[note.color]}
      onDoubleClick={() => onOpen(note)}
    >
      <div className="card-head">
        <h3>{title}</h3>
        {note.pinned && <span title="Kept on top">📌</span>}
      </div>
      {excerpt !== '' && <p className="card-text">{excerpt}</p>}
      {note.checklist.length > 0 && (
        <ul className="card-check">
          {checkLines.map((line, index) => (
            <li key={index} className={line.done ? 'done' : undefined}>
              {line.text}
            </li>
          ))}
          <li className="muted">{checkSummary}</li>
        </ul>
      )}
      {note.strokes.length > 0 && <InkThumbnail strokes={note.strokes} width={THUMB_WIDTH} height={THUMB_HEIGHT} />}
      <div className="card-foot">
        <span className="card-tags">{tags}</span>
        {/* Every card has the same two buttons: their names say whose they are. */}
        <button type="button" className="mini" aria-label={`Open “${title}”`} onClick={() => onOpen(note)}>
          Open
        </button>
        <button
          type="button"
          className="mini"
          title="Delete note"
          aria-label={`Delete “${title}”`}
          onMouseDown={holdFromPress}
          onClick={() => onDelete(note)}
        >
          Delete
        </button>
      </div>
    </article>
  );
});
