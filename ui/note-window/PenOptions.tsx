import { PEN_COLORS, PEN_SIZES } from './ink';
import type { InkEditing } from './useInkEditing';

export function PenOptions({ ink }: { ink: InkEditing }) {
  return (
    <div className="ink-opts">
      {PEN_COLORS.map((color) => (
        <button
          type="button"
          key={color}
          className={color === ink.penColor ? 'dot on' : 'dot'}
          title="Ink colour"
          style={{ background: color }}
          onClick={() => ink.setPenColor(color)}
        />
      ))}
      <span className="sep" />
      {PEN_SIZES.map((size) => (
        <button
          type="button"
          key={size}
          className={size === ink.penSize ? 'size on' : 'size'}
          title={`Pen size ${size}`}
          onClick={() => ink.setPenSize(size)}
        >
          <span style={{ width: size + 2, height: size + 2 }} />
        </button>
      ))}
    </div>
  );
}
