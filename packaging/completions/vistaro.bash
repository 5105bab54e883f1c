# bash completion for vistaro(1)
_vistaro() {
  local cur prev
  _init_completion -s || return
  case $prev in
    --display) COMPREPLY=($(compgen -W 'auto window terminal none' -- "$cur")); return ;;
    --adapter) COMPREPLY=($(compgen -W 'vesa vga list' -- "$cur")); _filedir toml; return ;;
    --paint-rate) COMPREPLY=($(compgen -W 'xt at isa vlb fast' -- "$cur")); return ;;
    --clock) COMPREPLY=($(compgen -W 'real virtual' -- "$cur")); return ;;
    --video-memory) COMPREPLY=($(compgen -W '256K 512K 1M 2M 4M' -- "$cur")); return ;;
    --snapshot) _filedir -d; return ;;
    --scale) COMPREPLY=($(compgen -W '1 2 3 4 5 6 7 8' -- "$cur")); return ;;
    --command-line) return ;;
  esac
  case $cur in
    --display=*) COMPREPLY=($(compgen -W 'auto window terminal none' -- "${cur#*=}")); return ;;
    --adapter=*) cur=${cur#*=}; COMPREPLY=($(compgen -W 'vesa vga list' -- "$cur")); _filedir toml; return ;;
    --paint-rate=*) COMPREPLY=($(compgen -W 'xt at isa vlb fast' -- "${cur#*=}")); return ;;
    --clock=*) COMPREPLY=($(compgen -W 'real virtual' -- "${cur#*=}")); return ;;
    --video-memory=*) COMPREPLY=($(compgen -W '256K 512K 1M 2M 4M' -- "${cur#*=}")); return ;;
    --snapshot=*) cur=${cur#*=}; _filedir -d; return ;;
    -*)
      COMPREPLY=($(compgen -W '--help -h --version --display= --snapshot= --adapter= --video-memory= --paint-rate= --clock=
        --full-screen --square-pixels --scale= --command-line= --' -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
      return ;;
    /*) COMPREPLY=($(compgen -W '/r' -- "$cur")); _filedir '@(gif|GIF)'; return ;;
  esac
  _filedir '@(gif|GIF)'
}
complete -F _vistaro vistaro
