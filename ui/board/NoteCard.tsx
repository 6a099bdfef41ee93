import { memo } from 'react';

import { InkThumbnail } from '../note-window/InkThumbnail';
import { DARK_COLOR } from '../note-window/noteWindowRules';
import { PALETTE, type Note } from '../notes/model';
import { noteTitle } from '../notes/text';
import { cardCheckLines, cardCheckSummary, cardExcerpt, cardTags } from './cardContent';

const THUMB_WIDTH = 200;
const THUMB_HEIGHT = 70;

export interface NoteCardProps {
  note: Note;
  onOpen: (note: Note) => void;
  onDelete: (note: Note) => void;
}

export const NoteCard = memo(function NoteCard({ note, onOpen, onDelete }: NoteCardProps) {
  const palette = PALETTE[note.color];
  const excerpt = cardExcerpt(note);
  return (
    <article
      className={note.color === DARK_COLOR ? 'card card-dark' : 'card'}
      style={{ background: palette.bg, borderColor: palette.edge }}
      onDoubleClick={() => onOpen(note)}
    >
      <div className="card-head">
        <h3>{noteTitle(note)}</h3>
        {note.pinned && <span title="Kept on top">📌</span>}
      </div>
      {excerpt !== '' && <p className="card-text">{excerpt}</p>}
      {note.checklist.length > 0 && (
        <ul className="card-check">
          {cardCheckLines(note.checklist).map((line, index) => (
            <li key={index} className={line.done ? 'done' : undefined}>
              {line.text}
            </li>
          ))}
          <li className="muted">{cardCheckSummary(note.checklist)}</li>
        </ul>
      )}
      {note.strokes.length > 0 && <InkThumbnail strokes={note.strokes} width={THUMB_WIDTH} height={THUMB_HEIGHT} />}
      <div className="card-foot">
        <span className="card-tags">{cardTags(note.tags)}</span>
        <button type="button" className="mini" onClick={() => onOpen(note)}>
          Open
        </button>
        <button type="button" className="mini" title="Delete note" onClick={() => onDelete(note)}>
          Delete
        </button>
      </div>
    </article>
  );
});
