export function BoardView() {
  return <main className="board" />;
}
