export interface TagRowProps {
  tags: string[];
  selected: string | null;
  onSelect: (tag: string | null) => void;
}

// "All" clears the tag; a tag's chip selects it, or clears it when it is already selected.
export function TagRow({ tags, selected, onSelect }: TagRowProps) {
  if (tags.length === 0) return null;
  const chipClass = (on: boolean) => (on ? 'chip on' : 'chip');
  return (
    <nav className="tag-row" aria-label="Tags">
      <button
        type="button"
        className={chipClass(selected === null)}
        aria-pressed={selected === null}
        onClick={() => onSelect(null)}
      >
        All
      </button>
      {tags.map((tag) => (
        <button
          key={tag}
          type="button"
          className={chipClass(tag === selected)}
          aria-pressed={tag === selected}
          onClick={() => onSelect(tag === selected ? null : tag)}
        >
          #{tag}
        </button>
      ))}
    </nav>
  );
}
