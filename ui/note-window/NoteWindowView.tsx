export interface NoteWindowViewProps {
  id: string;
}

export function NoteWindowView(_props: NoteWindowViewProps) {
  return <div className="note-window" />;
}
