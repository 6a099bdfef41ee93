import { PALETTE, PALETTE_KEYS, type PaletteKey } from '../notes/model';

export function ColorRow({ color, onPick }: { color: PaletteKey; onPick: (color: PaletteKey) => void }) {
  return (
    <div className="color-row">
      {PALETTE_KEYS.map((key) => (
        <button
          type="button"
          key={key}
          className={key === color ? 'swatch-btn on' : 'swatch-btn'}
          title={PALETTE[key].label}
          style={{ background: PALETTE[key].bg, borderColor: PALETTE[key].edge }}
          onClick={() => onPick(key)}
        />
      ))}
    </div>
  );
}
